/*
 * Builds a scroll view of seven source buttons and a printer control, and places them again on
 * every layout pass from the pure function layoutFor. Each source button forwards to a
 * MainMenuController made on first use by sources(), which links it to this menu's current
 * navigation and split containers on every call. On the phone, a plain button carries a
 * non-interactive PrinterCell that shows globals().currentPrinter and changes its background while
 * pressed. On the tablet, a RoundRectButton instead takes the printer's title. Two notifications
 * refresh the printer display; their handlers hold the controller only weakly and move the view
 * work to the main thread through onMain.
 */
#include "app/grid/HXMainMenuController.h"

#include "app/menu/MainMenuController.h"
#include "app/promo/VNTPromoConfig.h"
#include "core/Globals.h"
#include "platform/foundation/BundleInfo.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "printing/model/HXPrinter.h"
#include "screens/cells/PrinterCell.h"
#include "screens/containers/DeviceTraits.h"
#include "screens/controls/RoundRectButton.h"
#include "screens/printers/HXPrintersController.h"

namespace quorlane {

namespace {

// One row of the source table: a title that is either a localization key or shown as written, an
// image name, and the member function the button calls.
struct SourceButton {
  const char* title;
  bool localizedTitle;
  const char* image;
  void (HXMainMenuController::*action)();
};

// Entries must stay in Source enum order: viewDidLoad stores entry i as buttons_[i], and
// button(Source) reads them back by enum value.
constexpr std::array<SourceButton, HXMainMenuController::kSourceCount> kSourceButtons = {{
    {"gallery.title", true, "main_menu_gallery", &HXMainMenuController::btnPhotos_Touched},
    {"contacts.title", true, "main_menu_contacts", &HXMainMenuController::btnContacts_Touched},
    {"internet.title", true, "main_menu_web_pages", &HXMainMenuController::btnWeb_Touched},
    {"email.title", true, "main_menu_emails", &HXMainMenuController::btnEmails_Touched},
    {"Shared", false, "main_menu_shared_items", &HXMainMenuController::btnShared_Tocuhed},
    {"clipboard.title", true, "main_menu_clipboard", &HXMainMenuController::btnClipboard_Touched},
    {"Gmail", false, "main_menu_gmail", &HXMainMenuController::btnGmail_Touched},
}};

// The tablet's strip and column step the buttons by these amounts.
constexpr double kStripStep = 165;
constexpr double kColumnStep = 85;
// Past the strip's last button, which spans x 1000 to 1160 (10 + 165 * 6, width 160).
constexpr double kStripPrintersLeft = 1175;
// Below the column's last button, which spans y 520 to 600 (10 + 85 * 6, height 80).
constexpr double kColumnPrintersTop = 622;

// Work runs at once on the main thread, so a call made there takes effect before it returns; from
// any other thread it is queued.
void onMain(std::function<void()> work) {
  if (isMainThread()) {
    work();
  } else {
    dispatch::main(std::move(work));
  }
}

}  // namespace

HXMainMenuController::HXMainMenuController() = default;

HXMainMenuController::~HXMainMenuController() = default;

HXMainMenuController::Layout HXMainMenuController::layoutFor(bool tablet, bool portrait, ui::Size size) {
  Layout layout;
  const double width = size.width;
  const double height = size.height;
  if (tablet && portrait) {
    // Tablet portrait: a horizontal strip of buttons, 160 wide and the view's height less 40,
    // stepped 165 apart, so button 0 is at x 10 and button 6 at x 1000.
    for (int i = 0; i < kSourceCount; ++i) layout.sources[i] = {10 + kStripStep * i, 20, 160, height - 40};
    layout.printers = {kStripPrintersLeft, 20, 160, height - 40};
    // The content is as wide as the printers button's right edge plus 10: 1175 + 160 + 10 = 1345.
    layout.contentSize = ui::Size{layout.printers.maxX() + 10, height};
  } else if (tablet) {
    // Tablet landscape: full-width rows 80 tall, stepped 85 down from y 10.
    for (int i = 0; i < kSourceCount; ++i) layout.sources[i] = {20, 10 + kColumnStep * i, width - 40, 80};
    layout.printers = {20, kColumnPrintersTop, width - 40, 80};
    // Content height: 622 + 80 + 10 = 712.
    layout.contentSize = ui::Size{width, layout.printers.maxY() + 10};
  } else {
    // Phone: two columns. For a width of 320, each column is 145 wide, and the right one starts at
    // x 165.
    const double column = width / 2 - 15;
    for (int i = 0; i < kSourceCount; ++i) {
      // Even indices go left and odd ones right, one row per pair: rows start at y 10, 95, 180 and
      // 265, and Gmail (index 6) sits alone on the left of the last row.
      layout.sources[i] = {i % 2 == 0 ? 10 : column + 20, 10 + kColumnStep * (i / 2), column, 80};
    }
    // The phone leaves contentSize empty, so the kContentHeight set in viewDidLoad stays; the row
    // at y 370 lies below the last button row, which ends at 345.
    layout.printers = {10, 370, width - 20, 46};
  }
  return layout;
}

void HXMainMenuController::viewDidLoad() {
  CustomViewController::viewDidLoad();
  setTitle(BundleInfo::shared().stringForKey("QFApplicationTitle"));
  auto& root = view();
  scrollView_ = ui::make<ui::ScrollView>(ui::Rect{0, 0, root->width(), root->height()});
  scrollView_->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleHeight);
  scrollView_->setContentSize({root->width(), kContentHeight});
  root->addSubview(scrollView_);

  // The handlers capture only a weak pointer, so the buttons never keep the controller alive; a
  // touch after it is gone does nothing.
  std::weak_ptr<ui::ViewController> weakSelf = shared();
  auto target = [weakSelf](void (HXMainMenuController::*action)()) {
    return [weakSelf, action](ui::Control&) {
      if (auto self = std::static_pointer_cast<HXMainMenuController>(weakSelf.lock())) ((*self).*action)();
    };
  };
  auto makeButton = [&](const std::string& title, const char* image, void (HXMainMenuController::*action)()) {
    auto button = ui::make<RoundRectButton>();
    button->setTitle(title, ui::controlstate::Normal);
    button->setImage(ui::Image::imageNamed(image), ui::controlstate::Normal);
    button->addTarget(target(action), ui::controlevent::TouchUpInside);
    scrollView_->addSubview(button);
    return button;
  };
  for (int i = 0; i < kSourceCount; ++i) {
    const auto& entry = kSourceButtons[size_t(i)];
    // Titles flagged localizedTitle are looked up through localized(); the others are shown as
    // written.
    buttons_[size_t(i)] = makeButton(entry.localizedTitle ? localized(entry.title) : entry.title, entry.image, entry.action);
  }
  buttons_[Photos]->buttonLabel()->setTextAlignment(ui::TextAlignment::Center);

  if (DeviceTraits::isTablet()) {
    btnPrintersIpad_ = makeButton(localized("printers.title.hx"), "main_menu_recent",
                                  &HXMainMenuController::btnPrintersIpad_Touched);
  } else {
    btnPrinter_ = ui::make<ui::Button>();
    btnPrinter_->setBackgroundColor(ui::Color::lightGrayColor());
    btnPrinter_->addTarget(target(&HXMainMenuController::btnPrinters_Touched), ui::controlevent::TouchUpInside);
    btnPrinter_->addTarget(target(&HXMainMenuController::btnPrinters_TouchDown), ui::controlevent::TouchDown);
    btnPrinter_->addTarget(target(&HXMainMenuController::btnPrinters_TouchUp),
                           // A drag that the scroll view takes over ends the press too.
                           ui::controlevent::TouchUpInside | ui::controlevent::TouchUpOutside |
                               ui::controlevent::TouchCancel);
    scrollView_->addSubview(btnPrinter_);
    // The cell only displays: with user interaction off, touches on it go to btnPrinter_, which
    // owns the press highlight and the tap.
    cellPrinter_ = std::make_shared<PrinterCell>(ui::TableViewCellStyle::Default, "");
    cellPrinter_->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    cellPrinter_->setBackgroundColor(ui::Color::whiteColor());
    cellPrinter_->setUserInteractionEnabled(false);
    cellPrinter_->setPrinter(globals().currentPrinter);
    btnPrinter_->addSubview(cellPrinter_);
  }

  // The observers are stored as members, and their handlers lock a weak pointer, so a notification
  // after the controller is gone is dropped.
  std::weak_ptr<HXMainMenuController> weak = std::static_pointer_cast<HXMainMenuController>(shared());
  auto& center = NotificationCenter::defaultCenter();
  selectionObserver_ = center.addObserver("SELECTEDPRINTER_CHANGED", nullptr, [weak](const Notification&) {
    if (auto self = weak.lock()) self->selectedPrinter_Changed();
  });
  printersObserver_ = center.addObserver("WIFISCANNER_UPDATEDPRINTERS", nullptr, [weak](const Notification&) {
    if (auto self = weak.lock()) self->wifiScanner_UpdatedPrinters();
  });
}

void HXMainMenuController::viewWillLayoutSubviews() {
  CustomViewController::viewWillLayoutSubviews();
  // Layout can run before viewDidLoad has made the views; nothing is placed until then.
  if (!scrollView_) return;
  ui::Size size = view()->bounds().size;
  bool tablet = DeviceTraits::isTablet();
  Layout layout = layoutFor(tablet, DeviceTraits::isPortrait(), size);
  for (int i = 0; i < kSourceCount; ++i) buttons_[size_t(i)]->setFrame(layout.sources[size_t(i)]);
  if (btnPrintersIpad_) btnPrintersIpad_->setFrame(layout.printers);
  if (btnPrinter_) {
    btnPrinter_->setFrame(layout.printers);
    // The cell sits 1 point inside the row on each side; in the phone's 46-point row, 44 + 2 fills
    // the height.
    cellPrinter_->setFrame({1, 1, layout.printers.width() - 2, 44});
  }
  // Only the tablet layouts set a content size, since the strip or column is longer than the view.
  if (layout.contentSize) scrollView_->setContentSize(*layout.contentSize);
}

void HXMainMenuController::viewDidAppear(bool animated) {
  CustomViewController::viewDidAppear(animated);
  VNTPromoConfig::sharedInstance()->incrementShowingCounter();
}

MainMenuController& HXMainMenuController::sources() {
  if (!sources_) sources_ = std::make_shared<MainMenuController>();
  // Followed afresh: this menu may have moved to another container.
  sources_->setCustomNavigationController(customNavigationController());
  sources_->setHxSplitViewController(hxSplitViewController());
  return *sources_;
}

void HXMainMenuController::btnPhotos_Touched() { sources().selectGallery(); }
void HXMainMenuController::btnContacts_Touched() { sources().selectContacts(); }
void HXMainMenuController::btnWeb_Touched() { sources().selectWebPage(); }
void HXMainMenuController::btnEmails_Touched() { sources().selectEmail(); }
void HXMainMenuController::btnShared_Tocuhed() { sources().selectShared(); }
void HXMainMenuController::btnClipboard_Touched() { sources().selectPasteToPrint(); }
void HXMainMenuController::btnGmail_Touched() { sources().selectGmail(); }

// Press highlight; the TouchUp handler restores white on release, on a drag outside and on cancel.
void HXMainMenuController::btnPrinters_TouchDown() { cellPrinter_->setBackgroundColor(ui::Color::rgb255(230, 230, 230)); }

void HXMainMenuController::btnPrinters_TouchUp() { cellPrinter_->setBackgroundColor(ui::Color::whiteColor()); }

void HXMainMenuController::btnPrinters_Touched() { pushSplitControllerWithMenu(std::make_shared<HXPrintersController>()); }

void HXMainMenuController::btnPrintersIpad_Touched() { openRecentPrinters(); }

void HXMainMenuController::openRecentPrinters() { HXPrintersController::openRecentPrinters(*this); }

void HXMainMenuController::showCurrentPrinter() {
  if (cellPrinter_) cellPrinter_->setPrinter(globals().currentPrinter);
}

void HXMainMenuController::selectedPrinter_Changed() {
  std::weak_ptr<HXMainMenuController> weak = std::static_pointer_cast<HXMainMenuController>(shared());
  onMain([weak] {
    auto self = weak.lock();
    if (!self) return;
    if (self->btnPrintersIpad_) {
      auto printer = globals().currentPrinter;
      // With no current printer or no title, the button falls back to "Printers".
      std::string title = printer ? printer->title().value_or("") : "";
      self->btnPrintersIpad_->setTitle(title.empty() ? "Printers" : title, ui::controlstate::Normal);
    }
    // On the tablet, cellPrinter_ is null, so this only updates the phone's cell.
    self->showCurrentPrinter();
  });
}

// The selected printer stays the same, but the cell is drawn again so that it shows the scanner's
// updated entry.
void HXMainMenuController::wifiScanner_UpdatedPrinters() {
  std::weak_ptr<HXMainMenuController> weak = std::static_pointer_cast<HXMainMenuController>(shared());
  onMain([weak] {
    if (auto self = weak.lock()) self->showCurrentPrinter();
  });
}

}  // namespace quorlane
