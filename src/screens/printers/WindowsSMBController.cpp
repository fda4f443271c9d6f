/*
 * Runs one level of the SMB browse. viewDidLoad takes the shared SMBDiscover's delegate and starts
 * listing this level's path. The discover's callbacks check the listing path, then hop to the main
 * thread through whileBrowseShown, store the items and end the browse through the base's activity
 * box. Selecting any row other than a printer share opens a deeper level that reuses the same
 * discover; this level gives up the delegate until it reappears or the deeper level is destroyed.
 * Selecting a printer share asks the discover to select it, and the selected printer goes on to
 * SMBPrinterDriver. browsing_ and browseVisit_ together keep late or foreign answers off a level
 * that has left.
 */
#include "screens/printers/WindowsSMBController.h"

#include "connectivity/discovery/SMBDiscover.h"
#include "connectivity/smb/SMBPath.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/PeerText.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "printing/model/HXPrinter.h"
#include "screens/cells/BaseCell.h"
#include "screens/containers/CustomNavigationController.h"
#include "screens/containers/DeviceTraits.h"
#include "screens/controls/AlphaButton.h"
#include "screens/printers/SMBAlertView.h"
#include "screens/printers/SMBPrinterDriver.h"

namespace quorlane {

namespace {

constexpr const char* kCellIdentifier = "windowsServerCell";

}  // namespace

// Hands the browser to the level below only when no delegate is set, so a delegate another level
// holds is left alone.
WindowsSMBController::~WindowsSMBController() {
  // Back on the level below: it answers the browser again.
  if (discover_ && !discover_->delegate()) {
    if (auto parent = parentLevel_.lock()) discover_->setDelegate(std::weak_ptr<SMBDiscoverDelegate>(parent));
  }
}

std::weak_ptr<WindowsSMBController> WindowsSMBController::weakSelf() {
  return std::static_pointer_cast<WindowsSMBController>(shared());
}

const std::shared_ptr<SMBDiscover>& WindowsSMBController::discover() {
  // The first level makes its own browser; openLevel hands this same one to each deeper level.
  if (!discover_) discover_ = std::make_shared<SMBDiscover>();
  return discover_;
}

// No path means the root of the browse.
std::string WindowsSMBController::browsePath() const { return path_.value_or(SMBPath::kRoot); }

void WindowsSMBController::viewDidLoad() {
  // The base opens loading, its box shown, for the browse started here.
  ActivityTableViewController::viewDidLoad();
  itemArray_.clear();
  browsing_ = true;
  // Answers are kept only while the level has not left since this visit; see whileBrowseShown.
  browseVisit_ = visit();
  // The delegate is taken before the fetch starts so that the fetch's answers reach this level.
  discover()->setDelegate(std::weak_ptr<SMBDiscoverDelegate>(weakSelf().lock()));
  discover()->fetchItemsAtPath(path_, workgroup_);
  tableView()->setAllowsMultipleSelection(false);
  if (isPrinterController_) addLoginBar();
}

void WindowsSMBController::browseEnded(const std::optional<std::string>& error) {
  // Cleared before the base is told, so viewWillAppear and viewWillDisappear see the browse as
  // over.
  browsing_ = false;
  // Only an error puts a text under the list: a level with nothing in it
  // (a network without workgroups) is an empty list.
  finishActivityWithEmptySet(false, error);
}

void WindowsSMBController::viewWillAppear(bool animated) {
  ActivityTableViewController::viewWillAppear(animated);
  // Coming back to a level shows its rows as they were.
  if (!browsing_) finishActivityWithEmptySet(false, std::nullopt);
  // Retakes the browser each time the level shows, including on return from a deeper level that
  // held it.
  discover()->setDelegate(std::weak_ptr<SMBDiscoverDelegate>(weakSelf().lock()));
  // viewDidLoad normally adds the bar already; this check keeps a second bar from being added.
  if (isPrinterController_ && !loginButton_) addLoginBar();
}

void WindowsSMBController::viewWillDisappear(bool animated) {
  ActivityTableViewController::viewWillDisappear(animated);
  // A level only leaves the screen while it browses when the user leaves it
  // (Back): the browse ends with it, and no late answer or login request
  // reaches the level below.
  if (browsing_) {
    discover()->cancelListings();
    browseEnded(std::nullopt);
  }
}

std::string WindowsSMBController::loginTitle() {
  // Reads the user from the browser each time, so the title follows a login made during a browse.
  return localized("printers.windows-login.title") + ": " + discover()->getConnectedUsername();
}

void WindowsSMBController::addLoginBar() {
  double width = view()->width();
  // A 60-point button across the top with a 1-point line under it, after which the table moves
  // down 61. For example, a table at y 0 with height 500 ends at y 61 with height 439.
  loginButton_ = ui::make<AlphaButton>(ui::Rect{0, 0, width, kLoginBarHeight});
  loginButton_->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleBottomMargin);
  loginButton_->setTitleColor(ui::Color::blackColor(), ui::controlstate::Normal);
  // The handler holds the level weakly, so the button the level owns does not keep the level
  // alive.
  auto weak = weakSelf();
  loginButton_->addTarget(
      [weak](ui::Control&) {
        if (auto self = weak.lock()) self->loginTouched();
      },
      ui::controlevent::TouchUpInside);
  loginButton_->setTitle(loginTitle());
  view()->addSubview(loginButton_);

  auto line = ui::make<ui::View>(ui::Rect{0, kLoginBarHeight, width, 1});
  line->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleBottomMargin);
  line->setBackgroundColor(ui::Color::grayColor());
  view()->addSubview(line);

  auto& table = tableView();
  ui::Rect frame = table->frame();
  table->setFrame({frame.x(), frame.y() + kLoginBarHeight + 1, frame.width(), frame.height() - kLoginBarHeight - 1});
}

void WindowsSMBController::loginTouched() {
  auto alert = ui::AlertController::alertControllerWithTitle(localized("printers.remote.confirm-logout"), "",
                                                             ui::AlertControllerStyle::Alert);
  alert->addAction(ui::AlertAction::actionWithTitle(localized("button.cancel"), ui::AlertActionStyle::Cancel));
  auto weak = weakSelf();
  alert->addAction(ui::AlertAction::actionWithTitle(
      localized("printers.remote.logout"), ui::AlertActionStyle::Destructive, [weak](ui::AlertAction&) {
        auto self = weak.lock();
        // If the level is already gone, choosing logout does nothing.
        if (!self) return;
        self->discover()->logout();
        // Back to the server list: this level closes, not whatever the
        // user may have opened over it meanwhile.
        dispatch::main([weak] {
          if (auto self = weak.lock()) self->closeSelf(true);
        });
      }));
  presentViewController(alert, true);
}

void WindowsSMBController::showAlertWithMessage(const std::string& message) {
  auto alert =
      ui::AlertController::alertControllerWithTitle(localized("error.title"), message, ui::AlertControllerStyle::Alert);
  // Only a cancel button: the alert just reports the message.
  alert->addAction(ui::AlertAction::actionWithTitle(localized("button.cancel"), ui::AlertActionStyle::Cancel));
  presentViewController(alert, true);
}

int WindowsSMBController::tableView_numberOfRowsInSection(ui::TableView&, int) { return int(itemArray_.size()); }

std::shared_ptr<ui::TableViewCell> WindowsSMBController::tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                                        const ui::IndexPath& path) {
  // The row must be below the item count; the check mark follows the remembered selected row.
  return cellForItem(table, itemArray_[size_t(path.row)], selectedPrinterIndex_ == path);
}

std::shared_ptr<ui::TableViewCell> WindowsSMBController::cellForItem(ui::TableView& table, const SMBItem& item,
                                                                     bool checked) {
  // New cells start as computer rows with a disclosure arrow; printer shares change the icon and
  // accessory below.
  auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
  if (!cell) {
    cell = std::make_shared<BaseCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    cell->imageView()->setImage(ui::Image::imageNamed("icon_comp"));
  }
  // Names and paths come from the server: shown cleaned, used as they are.
  cell->textLabel()->setText(net::PeerText::clean(item.name()));
  // Workgroups show no path, and the guard also covers cell styles without a detail label.
  if (item.type() != SMBItem::kTypeWorkgroup && cell->detailTextLabel()) {
    cell->detailTextLabel()->setText(net::PeerText::clean(item.path()));
  }
  if (item.type() == SMBItem::kTypePrinterShare) {
    cell->imageView()->setImage(ui::Image::imageNamed("icon_printer2"));
    // A share row's accessory is the check mark or nothing, never the arrow.
    cell->setAccessoryType(checked ? ui::TableViewCellAccessoryType::Checkmark : ui::TableViewCellAccessoryType::None);
  }
  return cell;
}

void WindowsSMBController::tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  if (path.row >= int(itemArray_.size())) return;
  // Clears the old check mark on its visible cell; a new one is set only for a printer share.
  if (selectedPrinterIndex_ && *selectedPrinterIndex_ != path) {
    if (auto previous = table.cellForRowAtIndexPath(*selectedPrinterIndex_)) {
      previous->setAccessoryType(ui::TableViewCellAccessoryType::None);
    }
  }
  // The row's item is copied: the browser's answer may replace the list.
  SMBItem item = itemArray_[size_t(path.row)];
  if (item.type() == SMBItem::kTypePrinterShare) {
    if (auto cell = table.cellForRowAtIndexPath(path)) cell->setAccessoryType(ui::TableViewCellAccessoryType::Checkmark);
    discover()->userSelectPrinter(item);
    table.deselectRowAtIndexPath(path, true);
    // Remembered so that later redraws through cellForRowAtIndexPath keep the check mark.
    selectedPrinterIndex_ = path;
    return;
  }
  openLevel(item);
  table.deselectRowAtIndexPath(path, true);
}

void WindowsSMBController::openLevel(const SMBItem& item) {
  auto next = std::make_shared<WindowsSMBController>();
  // A workgroup opens its servers at the workgroup's host path. Any other item opens that item's
  // printer shares, on a level that gets the login bar.
  if (item.type() == SMBItem::kTypeWorkgroup) {
    next->setTitle(localized("printers.windows-servers"));
    next->setPath(SMBPath::hostPath(item.name()));
  } else {
    next->setTitle(localized("printers.windows-printers"));
    next->setPath(item.path());
    next->setIsPrinterController(true);
  }
  next->setDiscover(discover());
  next->setWorkgroup(item.workgroup());
  // Weak: the destructor uses it to hand the browser back down.
  next->parentLevel_ = weakSelf();
  // The new level takes the browser over when it is shown.
  discover()->setDelegate({});
  // On a tablet the level is pushed on the custom navigation container; otherwise it goes through
  // pushDetailController.
  if (DeviceTraits::isTablet()) {
    if (auto navigation = customNavigationController()) navigation->pushViewController(next, true);
  } else {
    pushDetailController(next);
  }
}

void WindowsSMBController::whileBrowseShown(std::function<void(WindowsSMBController&)> then) {
  auto weak = weakSelf();
  dispatch::main([weak, then = std::move(then)] {
    auto self = weak.lock();
    // Dropped when the level is gone or has left since browseVisit_, the visit in which its browse
    // began.
    if (self && !self->hasLeftSince(self->browseVisit_)) then(*self);
  });
}

void WindowsSMBController::smbDiscover_getItems(SMBDiscover& discover, const std::vector<SMBItem>& items) {
  // An answer for another path belongs to another level that shares this browser.
  if (discover.listingPath() != browsePath()) return;
  // The title and items are copied into the closure that later runs on the main thread.
  std::string title = loginTitle();
  whileBrowseShown([items, title](WindowsSMBController& self) {
    self.itemArray_ = items;
    if (self.loginButton_) self.loginButton_->setTitle(title);
    self.browseEnded(std::nullopt);
  });
}

void WindowsSMBController::smbDiscover_didFailWithError(SMBDiscover& discover, const SMBDiscoverError& error) {
  if (discover.listingPath() != browsePath()) return;
  // A system error is told by its number; the browser's own (a cancelled
  // login) in its words.
  std::string message = error.domain == SMBDiscover::kPosixDomain ? "SMB error: " + std::to_string(error.code)
                                                                  : error.localizedDescription;
  // For example, a POSIX-domain error with code 13 shows as "SMB error: 13".
  whileBrowseShown([message](WindowsSMBController& self) { self.browseEnded(message); });
}

void WindowsSMBController::smbDiscover_askForLogin(SMBDiscover&, const std::string& title, const std::string& message,
                                                  SMBLoginAnswer answer, SMBLoginCancel cancel) {
  // The answer and cancel handlers are passed to the login alert, which is shown over the
  // navigation container.
  SMBAlertView::initLoginAlertWithTitle(title, message, std::move(answer), std::move(cancel))
      ->showAlertInViewController(customNavigationController());
}

void WindowsSMBController::smbDiscover_selectedPrinter(SMBDiscover&, const std::shared_ptr<HXPrinter>& printer) {
  // SMBPrinterDriver receives this screen, as shared(), for the driver search.
  findDriverForPrinter(printer);
}

void WindowsSMBController::smbDiscover_selectPrinterDidFail(SMBDiscover&, const SMBDiscoverError& error) {
  // A failed selection shows its text under the list, like a browse error.
  finishActivityWithEmptySet(false, error.localizedDescription);
}

void WindowsSMBController::findDriverForPrinter(const std::shared_ptr<HXPrinter>& printer) {
  SMBPrinterDriver::findDriverForPrinter(printer, shared());
}

}  // namespace quorlane
