/*
 * Shows the content sources as a table, one row per entry in a static list. Selecting a row calls
 * that entry's member function through a pointer. Below the rows, a footer holds About, Help and a
 * share button with a wrapped caption. reloadData lays out the footer for the device and
 * orientation, and viewDidLayoutSubviews repeats it whenever the table width changes. The share
 * button opens an action sheet. Two flags record that the sheet is still open, so after a tablet
 * rotation the sheet can be closed and shown again at the button's new place. openInBrowser shows
 * a local file in a browser screen.
 */
#include "app/menu/MainMenuController.h"

#include <string_view>

#include "app/promo/TwitterPromoController.h"
#include "app/promo/VNTPromoConfig.h"
#include "platform/foundation/BundleInfo.h"
#include "platform/foundation/Localization.h"
#include "platform/kits/signin/GoogleSignIn.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/View.h"
#include "screens/about/AboutController.h"
#include "screens/about/HelpController.h"
#include "screens/about/InfoScreens.h"
#include "screens/cells/MainMenuCell.h"
#include "screens/containers/CustomNavigationController.h"
#include "screens/containers/DeviceTraits.h"
#include "screens/containers/HXCustomSplitViewController.h"
#include "screens/controls/AlphaButton.h"
#include "screens/controls/InfoGraphicButton.h"
#include "screens/views/Palette.h"
#include "screens/wizard/WizardPrompt.h"
#include "sources/clipboard/PasteToPrintController.h"
#include "sources/cloud/CloudServicesController.h"
#include "sources/contacts/ContactsController.h"
#include "sources/gmail/GMailController.h"
#include "sources/mail/EmailListController.h"
#include "sources/photos/FacebookController.h"
#include "sources/photos/FacebookHelper.h"
#include "sources/photos/GalleryPicker.h"
#include "sources/photos/SharedItemController.h"
#include "sources/web/WebPageController.h"

namespace quorlane {

namespace {
constexpr std::string_view kFileScheme = "file://";
}  // namespace

// The table, the cell builder and the selection handler all index this list by row number. Its
// order is the menu order, and its size is the row count. The second field says whether the title
// is a localization key.
const std::vector<MainMenuController::Row>& MainMenuController::rows() {
  // "Gmail" and "Shared" read the same in every language.
  static const std::vector<Row> kRows = {
      {"gallery.title", true, "main_menu_gallery", &MainMenuController::selectGallery},
      {"internet.title", true, "main_menu_web_pages", &MainMenuController::selectWebPage},
      {"Gmail", false, "main_menu_gmail", &MainMenuController::selectGmail},
      {"Shared", false, "main_menu_shared_items", &MainMenuController::selectShared},
      {"email.title", true, "main_menu_emails", &MainMenuController::selectEmail},
      {"contacts.title", true, "main_menu_contacts", &MainMenuController::selectContacts},
      {"clipboard.title", true, "main_menu_clipboard", &MainMenuController::selectPasteToPrint},
      {"cloudServices.title", true, "main_menu_cloudServices", &MainMenuController::selectCloudServices},
      {"facebook.title", true, "main_menu_facebook", &MainMenuController::selectFacebook},
  };
  return kRows;
}

void MainMenuController::viewDidLoad() {
  CustomTableViewController::viewDidLoad();
  // An earlier Google sign-in comes back without showing anything.
  kits::GoogleSignIn::sharedInstance().signInSilently();
  auto& table = tableView();
  if (DeviceTraits::isTablet()) {
    // The dark column beside the tablet's content.
    table->setBackgroundColor(ui::Color::rgb255(64, 64, 64));
    table->setSeparatorColor(ui::Color::rgb255(80, 80, 80));
  } else {
    table->setBackgroundColor(Palette::background());
  }
  // The menu does not bounce when its rows fit on the screen.
  table->setAlwaysBounceVertical(false);
  // An empty footer view keeps the table from drawing separators below the last row.
  table->setTableFooterView(ui::make<ui::View>());
  setTitle(BundleInfo::shared().stringForKey("QFApplicationTitle"));
  // The footer is built after the table colours are set, because it copies the table's background.
  buildFooter();
  // Kept in a member so the prompt lives as long as the menu does.
  wizardPrompt_ = WizardPrompt::create();
}

void MainMenuController::buildFooter() {
  double width = view()->width();
  // The height of 92 is only a starting value; reloadData resizes the footer to fit the share
  // button.
  footer_ = ui::make<ui::View>(ui::Rect{0, 0, width, 92});
  footer_->setBackgroundColor(tableView()->backgroundColor());
  if (!DeviceTraits::isTablet()) {
    footerLine_ = ui::make<ui::View>(ui::Rect{0, 0, width, 0.5});
    footerLine_->setAutoresizingMask(ui::autoresizing::FlexibleWidth);
    footerLine_->setBackgroundColor(ui::Color::rgb255(200, 200, 200));
    footer_->addSubview(footerLine_);
  }
  // The button actions hold a weak reference, so the footer's buttons never keep the controller
  // alive.
  std::weak_ptr<MainMenuController> weak = std::static_pointer_cast<MainMenuController>(shared());
  // Sets the title, wires the touch to the given member function through the weak pointer, and
  // adds the button to the footer. The same button is returned so the caller can keep it.
  auto footerButton = [&](auto button, const std::string& title, void (MainMenuController::*touched)()) {
    button->setTitle(title, ui::controlstate::Normal);
    button->addTarget(
        [weak, touched](ui::Control&) {
          // When the controller is already gone, the touch does nothing.
          if (auto self = weak.lock()) ((*self).*touched)();
        },
        ui::controlevent::TouchUpInside);
    footer_->addSubview(button);
    return button;
  };
  btnAbout_ = footerButton(ui::make<InfoGraphicButton>(ui::Rect{0, 0, 106, 32}), localized("about.title"),
                           &MainMenuController::btnAbout_Touched);
  btnHelp_ = footerButton(ui::make<InfoGraphicButton>(ui::Rect{0, 0, 106, 32}), localized("help.title"),
                          &MainMenuController::btnHelp_Touched);
  // The caption is a label of its own, so that a narrow menu column wraps it
  // instead of cutting it; the button keeps the text as its name.
  btnShare_ = footerButton(ui::make<AlphaButton>(), "", &MainMenuController::btnShare_Touched);
  // The button's own title stays empty, so screen readers get the caption through this label.
  btnShare_->setAccessibilityLabel(localized("share.text"));
  btnShare_->setAutoresizingMask(ui::autoresizing::FlexibleWidth);
  shareLabel_ = ui::make<ui::Label>();
  shareLabel_->setText(localized("share.text"));
  shareLabel_->setNumberOfLines(0);
  shareLabel_->setLineBreakMode(ui::LineBreakMode::WordWrap);
  shareLabel_->setTextAlignment(ui::TextAlignment::Center);
  shareLabel_->setBackgroundColor(ui::Color::clearColor());
  shareLabel_->setTextColor(DeviceTraits::isTablet() ? ui::Color::rgb255(204, 204, 204)
                                                     : btnShare_->titleColorForState(ui::controlstate::Normal));
  shareLabel_->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleHeight);
  btnShare_->addSubview(shareLabel_);
  // The footer gets its first layout here; later layouts come from rotation and width changes.
  reloadData();
}

void MainMenuController::reloadData() {
  // Does nothing when it is called before buildFooter.
  if (!footer_) return;
  // The footer takes the table's width when the table lays it out, which
  // may come after this.
  double width = tableView()->width();
  footer_->setSize({width, footer_->height()});
  if (!DeviceTraits::isTablet()) {
    // Phone example with a 320-wide table: the pair is 106 + 106 + 10 = 222. About starts at 160 -
    // 111 = 49, and Help starts at 49 + 106 + 10 = 165, both 10 below the footer's top.
    double pair = btnAbout_->width() + btnHelp_->width() + 10;
    btnAbout_->setFrame(ui::Rect(width / 2 - pair / 2, 10, 106, 32));
    btnHelp_->setFrame(ui::Rect(btnAbout_->frame().x() + btnAbout_->width() + 10, 10, 106, 32));
    layOutShare(57, 17);
    // The footer ends 10 below the share button, so its height follows the number of caption
    // lines.
    footer_->setSize({width, btnShare_->frame().maxY() + 10});
    return;
  }
  bool portrait = DeviceTraits::isPortrait();
  // Tablet example in landscape: the buttons are 142 wide at x = (200 - 142) / 2 = 29. About is at
  // 72, Help at 115, and the share button at 115 + 48 = 163. In portrait the buttons are 100 wide,
  // About is at 81, Help at 124, and the share button at 172.
  double buttonWidth = portrait ? 100 : 142;
  double top = portrait ? 81 : 72;
  constexpr ui::AutoresizingMask kFloating =
      ui::autoresizing::FlexibleLeftMargin | ui::autoresizing::FlexibleRightMargin | ui::autoresizing::FlexibleBottomMargin;
  btnAbout_->setFrame(ui::Rect((width - buttonWidth) / 2, top, buttonWidth, 33));
  btnHelp_->setFrame(ui::Rect((width - buttonWidth) / 2, top + 43, buttonWidth, 33));
  // Free margins on both sides and at the bottom keep the buttons centred and pinned to the top
  // when the footer is resized.
  btnAbout_->setAutoresizingMask(kFloating);
  btnHelp_->setAutoresizingMask(kFloating);
  layOutShare(btnHelp_->frame().y() + 48, portrait ? 13 : 17);
  footer_->setSize({width, btnShare_->frame().maxY() + 10});
}

// Runs reloadData again only when the table width differs from the width recorded in layOutShare.
// That stops the layout from repeating itself every time.
void MainMenuController::viewDidLayoutSubviews() {
  CustomTableViewController::viewDidLayoutSubviews();
  // The wrapped share caption takes as many lines as the column's width
  // needs, which is known only once the table has laid out its footer.
  if (footer_ && tableView()->width() != sharedLaidOutWidth_) reloadData();
}

void MainMenuController::layOutShare(double top, double fontSize) {
  // The width is recorded before the layout, so the viewDidLayoutSubviews check matches
  // afterwards.
  sharedLaidOutWidth_ = tableView()->width();
  constexpr double kMargin = 10;
  double width = footer_->width() - 2 * kMargin;
  shareLabel_->setFont(ui::Font::systemFontOfSize(fontSize));
  // The label is asked for its height at the fixed width, with a floor of 20 so an empty or very
  // short caption still leaves a tappable button.
  double height = std::max(20.0, shareLabel_->sizeThatFits({width, 0}).height);
  btnShare_->setFrame(ui::Rect(kMargin, top, width, height));
  // The caption fills the whole button, and its resizing mask makes it follow later size changes.
  shareLabel_->setFrame(btnShare_->bounds());
}

void MainMenuController::viewDidAppear(bool animated) {
  CustomTableViewController::viewDidAppear(animated);
  // The promo counter goes up each time the menu appears, including when the user comes back to
  // it.
  VNTPromoConfig::sharedInstance()->incrementShowingCounter();
}

void MainMenuController::didRotateFromInterfaceOrientation(ui::InterfaceOrientation from) {
  CustomTableViewController::didRotateFromInterfaceOrientation(from);
  reloadData();
  // Reloading the table asks it again for the footer height, which reloadData has just changed.
  tableView()->reloadData();
  if (DeviceTraits::isTablet()) didRotate();
}

void MainMenuController::didRotate() {
  // The sheet points at the share button, which moved: close it and open it
  // again at the new place once the rotation has settled.
  if (!shareSheet_ || !shareSheet_->isVisible()) return;
  // Index -1 is not a real button. The dismissal handler returns early for negative indexes, so
  // both open flags stay set for showActionSheet.
  shareSheet_->dismissWithClickedButtonIndex(-1, true);
  std::weak_ptr<MainMenuController> weak = std::static_pointer_cast<MainMenuController>(shared());
  // A new timer replaces any earlier one. The weak capture means a controller that is released
  // before the delay ends is not touched.
  reshowTimer_ = Timer(kReshowDelay, [weak] {
    if (auto self = weak.lock()) self->showActionSheet();
  });
}

void MainMenuController::showActionSheet() {
  // Both flags are set only between btnShare_Touched and a real answer, so the sheet reopens only
  // if the user had not answered it.
  if (actionSheetClicked_ && actionShareCalled_) btnShare_Touched();
}

// The row count comes from the static list, so every row index is valid in rows().
int MainMenuController::tableView_numberOfRowsInSection(ui::TableView&, int) { return int(rows().size()); }

std::optional<double> MainMenuController::tableView_heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
  return MainMenuCell::preferredHeight();
}

std::optional<double> MainMenuController::tableView_heightForFooterInSection(ui::TableView&, int) {
  // Returns 0 before the footer is built, so no empty gap is reserved.
  return footer_ ? footer_->height() : 0;
}

std::shared_ptr<ui::View> MainMenuController::tableView_viewForFooterInSection(ui::TableView&, int) {
  if (!footer_) return nullptr;
  // The footer is stretched to the current view width each time the table asks for it.
  footer_->setWidth(view()->width());
  return footer_;
}

std::shared_ptr<ui::TableViewCell> MainMenuController::tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                                       const ui::IndexPath& path) {
  static const std::string kIdentifier = "mainMenuCell";
  // Cells are reused, so every field set below is set again on each call, for both branches.
  auto cell = table.dequeueReusableCellWithIdentifier(kIdentifier);
  if (!cell) cell = std::make_shared<MainMenuCell>(ui::TableViewCellStyle::Default, kIdentifier);
  const Row& row = rows()[size_t(path.row)];
  if (DeviceTraits::isTablet()) {
    cell->textLabel()->setTextColor(ui::Color::rgb255(204, 204, 204));
  } else {
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
  }
  // Titles such as Gmail are shown as written; all others are looked up as localization keys.
  cell->textLabel()->setText(row.localizedTitle ? localized(row.title) : std::string(row.title));
  cell->imageView()->setImage(ui::Image::imageNamed(row.icon));
  return cell;
}

// Runs the row's member function through its pointer, then clears the selection so the row does
// not stay highlighted on return.
void MainMenuController::tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  (this->*rows()[size_t(path.row)].select)();
  table.deselectRowAtIndexPath(path, true);
}

// Each source opens a new screen every time it is chosen.

void MainMenuController::selectGallery() { GalleryPicker::openGalleryController(*this); }

void MainMenuController::selectWebPage() { pushDetailController(std::make_shared<WebPageController>()); }

void MainMenuController::selectGmail() { pushSplitControllerWithMenu(std::make_shared<GMailController>()); }

// On the tablet the list is the menu column and the album's grid opens beside it.
void MainMenuController::selectShared() { pushSplitControllerWithMenu(std::make_shared<SharedItemController>()); }

void MainMenuController::selectEmail() { pushSplitControllerWithMenu(std::make_shared<EmailListController>()); }

void MainMenuController::selectContacts() { pushDetailController(std::make_shared<ContactsController>()); }

void MainMenuController::selectPasteToPrint() { pushDetailController(std::make_shared<PasteToPrintController>()); }

void MainMenuController::selectCloudServices() {
  pushSplitControllerWithMenu(std::make_shared<CloudServicesController>());
}

void MainMenuController::selectFacebook() { pushSplitControllerWithMenu(std::make_shared<FacebookController>()); }

// The About and Help screens are presented through InfoScreens rather than pushed from the menu.
void MainMenuController::btnAbout_Touched() { InfoScreens::present(std::make_shared<AboutController>()); }

void MainMenuController::btnHelp_Touched() { InfoScreens::present(std::make_shared<HelpController>()); }

void MainMenuController::btnShare_Touched() {
  // Marks the sheet as open before it is built; the dismissal handler clears both flags.
  actionShareCalled_ = true;
  actionSheetClicked_ = true;
  std::weak_ptr<ui::ActionSheetDelegate> delegate = std::static_pointer_cast<MainMenuController>(shared());
  // The buttons are Facebook at 0 and Twitter at 1; cancel is added last, at 2, and marked as the
  // cancel index.
  shareSheet_ = std::make_shared<ui::ActionSheet>(std::nullopt, delegate, std::nullopt, std::nullopt,
                                                  std::vector<std::string>{"Facebook", "Twitter"});
  shareSheet_->setCancelButtonIndex(shareSheet_->addButtonWithTitle(localized("button.cancel")));
  auto split = hxSplitViewController();
  if (DeviceTraits::isTablet() && split) {
    const bool portrait = DeviceTraits::isPortrait();
    // On a tablet the sheet points at a rect in the split view. Its offsets put that rect at the
    // share button's place in the menu column: 20 across and 175 down in portrait, 45 and 160 in
    // landscape.
    const ui::Rect rect{portrait ? 20.0 : 45.0, footer_->frame().minY() + (portrait ? 175 : 160), btnShare_->width(),
                        btnShare_->height()};
    shareSheet_->showFromRect(rect, split->view().get(), true);
  } else {
    // On a phone the sheet is anchored to the top of the footer.
    shareSheet_->showFromRect(ui::Rect{0, 0, 220, 32}, footer_.get(), true);
  }
}

void MainMenuController::actionSheet_didDismissWithButtonIndex(ui::ActionSheet& sheet, int buttonIndex) {
  // A negative index is the sheet closed for a rotation: it opens again.
  if (buttonIndex < 0) return;
  // The choice is matched by title, so the checks work without knowing the index order.
  if (buttonIndex != sheet.cancelButtonIndex() && buttonIndex < sheet.numberOfButtons()) {
    const std::string title = sheet.buttonTitleAtIndex(buttonIndex);
    if (title == "Facebook") FacebookHelper::instance()->startShare();
    if (title == "Twitter") TwitterPromoController::activate();
  }
  // Clearing the flags stops a later rotation from reopening a sheet that was answered.
  actionSheetClicked_ = false;
  actionShareCalled_ = false;
}

void MainMenuController::openInBrowser(const std::filesystem::path& file) {
  // On a tablet a navigation stack with more than one screen is first popped to its root.
  if (auto split = hxSplitViewController(); split && DeviceTraits::isTablet()) {
    if (auto navigation = split->customNavigationController(); navigation && navigation->viewControllers().size() > 1)
      navigation->popToRootViewControllerAnimated(true);
  }
  auto browser = std::make_shared<WebPageController>();
  browser->setInitialUrl(std::string(kFileScheme) + file.string());
  browser->setDeleteUrl(true);
  pushDetailController(browser);
}

}  // namespace quorlane
