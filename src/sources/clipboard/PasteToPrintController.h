#pragma once
// Prints what the pasteboard holds: its text, its image or its web archive
// (shown as the page), one at a time, chosen with a segmented control whose
// segments follow the kinds present. The richest kind is shown first, and
// the screen reads the pasteboard again whenever the program becomes active.

#include <array>
#include <memory>
#include <string>

#include "platform/foundation/NotificationCenter.h"
#include "screens/controllers/CustomViewController.h"

namespace quorlane {

namespace ui {
class ImageView;
class TextView;
}  // namespace ui
namespace web {
class WebView;
}
class CustomSegmentedControl;
class PhotoPageProvider;
class TextPageProvider;

class PasteToPrintController : public CustomViewController {
 public:
  enum Segment { kText = 0, kWebArchive = 1, kImage = 2 };
  // The most of a copied text the screen shows: the view lays out all it
  // holds whenever it is drawn, which for a long text would hold the
  // window. Print takes the whole text.
  static constexpr size_t kShownBytes = size_t(16) << 10;

  const std::shared_ptr<CustomSegmentedControl>& segmentedControl() const { return segmentedControl_; }
  const std::shared_ptr<ui::TextView>& textView() const { return textView_; }
  const std::shared_ptr<web::WebView>& webView() const { return webView_; }
  const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
  const std::shared_ptr<TextPageProvider>& textPageProvider() const { return textPageProvider_; }
  const std::shared_ptr<PhotoPageProvider>& photoPageProvider() const { return photoPageProvider_; }
  bool isSegmentEnabled(int segment) const;

  void viewDidLoad() override;
  void refreshData();
  void segmentedControl_ValueChanged();
  void printBtn_Touched();

 private:
  // Lays the text out on a worker, then shows its preview (unless another
  // document was opened meanwhile), so a long text never holds the window.
  void printText(std::string text);
  void showWebArchive();

  std::shared_ptr<CustomSegmentedControl> segmentedControl_;
  std::array<bool, 3> segmentEnabled_{};
  int shownSegment_ = -1;
  // The whole text read for the text segment; the view shows its beginning.
  std::string copiedText_;
  std::shared_ptr<ui::TextView> textView_;
  std::shared_ptr<web::WebView> webView_;
  std::shared_ptr<ui::ImageView> imageView_;
  std::shared_ptr<TextPageProvider> textPageProvider_;
  std::shared_ptr<PhotoPageProvider> photoPageProvider_;
  NotificationCenter::Observer activeObserver_;
};

}  // namespace quorlane
