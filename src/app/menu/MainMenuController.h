#pragma once
// The first screen: the list of content sources, on the tablet the menu
// column of the split root. Opened documents the print path does not take
// are shown in the browser from here.

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/ActionSheet.h"
#include "screens/controllers/CustomTableViewController.h"

namespace quorlane {

namespace ui {
class Label;
}  // namespace ui
class AlphaButton;
class InfoGraphicButton;
class WizardPrompt;

class MainMenuController : public CustomTableViewController, public ui::ActionSheetDelegate {
 public:
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewDidLayoutSubviews() override;
  void didRotateFromInterfaceOrientation(ui::InterfaceOrientation from) override;

  int tableView_numberOfRowsInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                     const ui::IndexPath& path) override;
  std::optional<double> tableView_heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
  std::optional<double> tableView_heightForFooterInSection(ui::TableView& table, int section) override;
  std::shared_ptr<ui::View> tableView_viewForFooterInSection(ui::TableView& table, int section) override;
  void tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

  // Lays out the footer's buttons for the device and orientation.
  void reloadData();
  const std::shared_ptr<ui::View>& footer() const { return footer_; }

  // The sources, one per row.
  void selectGallery();
  void selectWebPage();
  void selectGmail();
  void selectShared();
  void selectEmail();
  void selectContacts();
  void selectPasteToPrint();
  void selectCloudServices();
  void selectFacebook();

  // The footer.
  void btnAbout_Touched();
  void btnHelp_Touched();
  void btnShare_Touched();
  // Places the share button at `top`, as high as its wrapped caption.
  void layOutShare(double top, double fontSize);
  // Tablet: an open share sheet follows the share button to its new place.
  void didRotate();
  void showActionSheet();
  const std::shared_ptr<ui::ActionSheet>& shareSheet() const { return shareSheet_; }
  // The share sheet's answer: "Facebook" opens the share dialog, "Twitter" the composer.
  void actionSheet_didDismissWithButtonIndex(ui::ActionSheet& sheet, int buttonIndex) override;

  // Shows an opened file in the browser, which removes the application's
  // copy when it closes. On a tablet the browser replaces a deeper stack.
  void openInBrowser(const std::filesystem::path& file);

 private:
  struct Row {
    const char* title;
    bool localizedTitle;
    const char* icon;
    void (MainMenuController::*select)();
  };
  static const std::vector<Row>& rows();
  void buildFooter();

  std::shared_ptr<ui::View> footer_;
  std::shared_ptr<ui::View> footerLine_;
  std::shared_ptr<InfoGraphicButton> btnAbout_;
  std::shared_ptr<InfoGraphicButton> btnHelp_;
  std::shared_ptr<AlphaButton> btnShare_;
  // The share button's caption, wrapped over as many lines as its width needs.
  std::shared_ptr<ui::Label> shareLabel_;
  // The footer width the share button was last laid out for.
  double sharedLaidOutWidth_ = 0;
  std::shared_ptr<ui::ActionSheet> shareSheet_;
  // The share sheet was opened and not answered yet.
  bool actionSheetClicked_ = false;
  bool actionShareCalled_ = false;
  static constexpr std::chrono::milliseconds kReshowDelay{500};
  Timer reshowTimer_;
  std::shared_ptr<WizardPrompt> wizardPrompt_;
};

}  // namespace quorlane
