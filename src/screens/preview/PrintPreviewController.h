#pragma once
// The screen every print job passes through: a strip of page thumbnails,
// each with an include button, a check-all toggle, the count of pages to
// print and the Print button. It owns the content while it is shown; the
// page choice itself lives in the print manager.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "screens/controllers/CustomViewController.h"
#include "screens/preview/ImagePreviewController.h"
#include "screens/preview/ThumbnailWindow.h"
#include "screens/settings/PrintSettingsController.h"

namespace quorlane {

namespace ui {
class Button;
class ImageView;
class Label;
class ScrollView;
class View;
}  // namespace ui
class PageProvider;
class TopbarCheckGraphicButton;
class TopbarGraphicButton;

class PrintPreviewController : public CustomViewController,
                               public PrintSettingsControllerDelegate,
                               public ImagePreviewControllerDelegate,
                               public ui::ScrollViewDelegate {
 public:
  ~PrintPreviewController() override;

  void setPageProvider(std::shared_ptr<PageProvider> provider) { pageProvider_ = std::move(provider); }
  const std::shared_ptr<PageProvider>& pageProvider() const { return pageProvider_; }

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration) override;

  // Reloads on the next main-queue turn.
  void reloadData();
  void printSettingsController_ReloadPreview() override;
  // Lays the pages out again and redraws the strip.
  void reloadPreview();

  void btnCheck_Touched(int64_t page);
  void checkAllBtn_Touched();
  void printBtn_Touched();
  // Opens the page in the zoom view.
  void ivPage_TapActivated(int64_t page);
  ui::View* imagePreviewController_GetSourceView() override;

  // The strip makes the thumbnails near what it shows as it scrolls.
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;

  int64_t pageCount() const { return pageCount_; }
  // Pages that have a thumbnail view now, ascending.
  std::vector<int64_t> thumbnailPages() const;
  // Thumbnails drawn in the current load.
  int64_t thumbnailsDrawn() const { return thumbnailsDrawn_; }
  const std::shared_ptr<ui::ScrollView>& pagesView() const { return pagesView_; }
  const std::shared_ptr<ui::Label>& checkedLabel() const { return checkedLabel_; }
  const std::shared_ptr<TopbarCheckGraphicButton>& checkAllBtn() const { return checkAllBtn_; }
  const std::shared_ptr<PrintSettingsController>& settingsController() const { return settingsController_; }

  // Thumbnail size and step on this device.
  double thumbnailHeight() const;
  double thumbnailWidth() const { return thumbnailHeight() * 3 / 4; }
  double stripHeight() const;

 private:
  void layoutSubviewsForPortrait(bool portrait);
  struct Thumbnail {
    std::shared_ptr<ui::ImageView> page;
    std::shared_ptr<ui::Button> include;
    bool drawn = false;
  };

  void rebuildSelection();
  // Makes the thumbnails near the strip's offset, drops far ones, draws on.
  void updateThumbnails();
  Thumbnail makeThumbnail(int64_t page);
  static void removeThumbnail(const Thumbnail& thumbnail);
  // Draws the next thumbnail that has no image, one per main-queue turn;
  // closes the provider's pass when none is left.
  void drawNextPreview();
  // A provider pass: start() once, finish() once, whatever cuts it off.
  void beginPass();
  void endPass();
  void refreshCheckedLabel();
  // The manager serves one content at a time, and a document opened over
  // this one takes it: this gives it back this content with the page choice
  // shown, so the strip and Print serve what is on screen. True when it
  // was taken back.
  bool takeContentBack();
  void setIncludeIcon(ui::Button& button, bool included);
  bool isExcluded(int64_t page) const;
  std::shared_ptr<ui::Button> includeButton(int64_t page) const;

  std::shared_ptr<PageProvider> pageProvider_;
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::View> header_;
  std::shared_ptr<ui::ScrollView> pagesView_;
  std::shared_ptr<TopbarCheckGraphicButton> checkAllBtn_;
  std::shared_ptr<ui::Label> checkedLabel_;
  std::shared_ptr<TopbarGraphicButton> printBtn_;
  std::shared_ptr<PrintSettingsController> settingsController_;
  // The page choice on screen.
  std::vector<int64_t> shownExcluded_;
  std::vector<int64_t> shownIncluded_;
  int64_t pageCount_ = 0;
  int64_t lastPageCount_ = -1;
  int64_t previewPageNumber_ = 0;
  std::map<int64_t, Thumbnail> thumbnails_;
  std::optional<ThumbnailWindow> window_;
  // A thumbnail is being rendered.
  bool drawing_ = false;
  int64_t thumbnailsDrawn_ = 0;
  // Each reload has its own number; thumbnails of older loads are dropped.
  uint64_t generation_ = 0;
  // A pass is open: the provider is started and its finish is still owed.
  bool providerStarted_ = false;
  bool firstAppear_ = false;
  NotificationCenter::Observer printerObserver_;
  NotificationCenter::Observer configureObserver_;
};

}  // namespace quorlane
