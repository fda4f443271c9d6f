#include "screens/printers/WindowsSMBController.h"

#include "connectivity/discovery/SMBDiscover.h"
#include "connectivity/smb/SMBPath.h"
#include "core/util/Utils.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Device.h"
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

WindowsSMBController::~WindowsSMBController() {
  removeOverlay();
  // Back on the level below: it answers the browser again.
  if (discover_ && !discover_->delegate()) {
    if (auto parent = parentLevel_.lock()) discover_->setDelegate(std::weak_ptr<SMBDiscoverDelegate>(parent));
  }
}

std::weak_ptr<WindowsSMBController> WindowsSMBController::weakSelf() {
  return std::static_pointer_cast<WindowsSMBController>(shared());
}

const std::shared_ptr<SMBDiscover>& WindowsSMBController::discover() {
  if (!discover_) discover_ = std::make_shared<SMBDiscover>();
  return discover_;
}

std::string WindowsSMBController::browsePath() const { return path_.value_or(SMBPath::kRoot); }

void WindowsSMBController::viewDidLoad() {
  ActivityTableViewController::viewDidLoad();
  // The full-window overlay stands for the base's loading box; the containers
  // that push a level do not all report its appearance, so it goes now.
  finishActivityWithEmptySet(false, std::nullopt);
  buildOverlay();
  itemArray_.clear();
  discover()->setDelegate(std::weak_ptr<SMBDiscoverDelegate>(weakSelf().lock()));
  discover()->fetchItemsAtPath(path_, workgroup_);
  tableView()->setAllowsMultipleSelection(false);
  if (isPrinterController_) addLoginBar();
}

void WindowsSMBController::buildOverlay() {
  busyIndicator_ = ui::make<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::WhiteLarge);
  busyIndicator_->startAnimating();
  busyIndicator_->sizeToFit();
  ui::Rect screen = ui::Device::current().screenBounds();
  busyOverlay_ = ui::make<ui::View>(ui::Rect{0, 0, screen.width(), screen.height()});
  // It swallows every touch while the browse runs.
  busyOverlay_->setUserInteractionEnabled(true);
  busyOverlay_->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleHeight);
  busyOverlay_->setBackgroundColor(ui::Color::blackColor().withAlpha(0.4));
  ui::Size spinner = busyIndicator_->bounds().size;
  busyIndicator_->setFrame({(screen.width() - spinner.width) / 2, (screen.height() - spinner.height) / 2,
                            spinner.width, spinner.height});
  busyIndicator_->setAutoresizingMask(ui::autoresizing::FlexibleLeftMargin | ui::autoresizing::FlexibleRightMargin |
                                      ui::autoresizing::FlexibleTopMargin | ui::autoresizing::FlexibleBottomMargin);
  busyOverlay_->addSubview(busyIndicator_);
  // Over the whole window, navigation bar included.
  auto top = Utils::topMostController();
  (top ? top->view() : view())->addSubview(busyOverlay_);
}

void WindowsSMBController::removeOverlay() {
  auto overlay = std::move(busyOverlay_);
  auto indicator = std::move(busyIndicator_);
  if (!overlay) return;
  // The last reference to a level may go on the browser's thread; views are
  // the main thread's.
  dispatch::main([overlay, indicator] {
    indicator->stopAnimating();
    overlay->removeFromSuperview();
  });
}

void WindowsSMBController::viewWillAppear(bool animated) {
  ActivityTableViewController::viewWillAppear(animated);
  finishActivityWithEmptySet(false, std::nullopt);
  discover()->setDelegate(std::weak_ptr<SMBDiscoverDelegate>(weakSelf().lock()));
  if (isPrinterController_ && !loginButton_) addLoginBar();
}

void WindowsSMBController::viewWillDisappear(bool animated) {
  ActivityTableViewController::viewWillDisappear(animated);
  // Whatever the browse still does, the overlay must not stay over the next
  // screen and swallow its touches.
  removeOverlay();
}

std::string WindowsSMBController::loginTitle() {
  return localized("printers.windows-login.title") + ": " + discover()->getConnectedUsername();
}

void WindowsSMBController::addLoginBar() {
  double width = view()->width();
  loginButton_ = ui::make<AlphaButton>(ui::Rect{0, 0, width, kLoginBarHeight});
  loginButton_->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleBottomMargin);
  loginButton_->setTitleColor(ui::Color::blackColor(), ui::controlstate::Normal);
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
        if (!self) return;
        self->discover()->logout();
        dispatch::main([weak] {
          auto self = weak.lock();
          if (!self) return;
          if (auto navigation = self->customNavigationController()) navigation->popViewControllerAnimated(true);
        });
      }));
  presentViewController(alert, true);
}

void WindowsSMBController::showAlertWithMessage(const std::string& message) {
  auto alert =
      ui::AlertController::alertControllerWithTitle(localized("error.title"), message, ui::AlertControllerStyle::Alert);
  alert->addAction(ui::AlertAction::actionWithTitle(localized("button.cancel"), ui::AlertActionStyle::Cancel));
  presentViewController(alert, true);
}

int WindowsSMBController::tableView_numberOfRowsInSection(ui::TableView&, int) { return int(itemArray_.size()); }

std::shared_ptr<ui::TableViewCell> WindowsSMBController::tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                                        const ui::IndexPath& path) {
  return cellForItem(table, itemArray_[size_t(path.row)], selectedPrinterIndex_ == path);
}

std::shared_ptr<ui::TableViewCell> WindowsSMBController::cellForItem(ui::TableView& table, const SMBItem& item,
                                                                     bool checked) {
  auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
  if (!cell) {
    cell = std::make_shared<BaseCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    cell->imageView()->setImage(ui::Image::imageNamed("icon_comp"));
  }
  cell->textLabel()->setText(item.name());
  if (item.type() != SMBItem::kTypeWorkgroup && cell->detailTextLabel()) cell->detailTextLabel()->setText(item.path());
  if (item.type() == SMBItem::kTypePrinterShare) {
    cell->imageView()->setImage(ui::Image::imageNamed("icon_printer2"));
    cell->setAccessoryType(checked ? ui::TableViewCellAccessoryType::Checkmark : ui::TableViewCellAccessoryType::None);
  }
  return cell;
}

void WindowsSMBController::tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  if (path.row >= int(itemArray_.size())) return;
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
    selectedPrinterIndex_ = path;
    return;
  }
  openLevel(item);
  table.deselectRowAtIndexPath(path, true);
}

void WindowsSMBController::openLevel(const SMBItem& item) {
  auto next = std::make_shared<WindowsSMBController>();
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
  next->parentLevel_ = weakSelf();
  // The new level takes the browser over when it is shown.
  discover()->setDelegate({});
  if (DeviceTraits::isTablet()) {
    if (auto navigation = customNavigationController()) navigation->pushViewController(next, true);
  } else {
    pushDetailController(next);
  }
}

void WindowsSMBController::smbDiscover_getItems(SMBDiscover& discover, const std::vector<SMBItem>& items) {
  if (discover.listingPath() != browsePath()) return;
  std::string title = loginTitle();
  auto weak = weakSelf();
  dispatch::main([weak, items, title] {
    auto self = weak.lock();
    if (!self) return;
    self->itemArray_ = items;
    if (self->loginButton_) self->loginButton_->setTitle(title);
    self->removeOverlay();
    self->tableView()->reloadData();
  });
}

void WindowsSMBController::smbDiscover_didFailWithError(SMBDiscover& discover, const SMBDiscoverError& error) {
  if (discover.listingPath() != browsePath()) return;
  auto weak = weakSelf();
  dispatch::main([weak] {
    if (auto self = weak.lock()) self->removeOverlay();
  });
  finishActivityWithEmptySet(false, "SMB error: " + std::to_string(error.code));
}

void WindowsSMBController::smbDiscover_askForLogin(SMBDiscover&, const std::string& title, const std::string& message,
                                                  SMBLoginAnswer answer) {
  removeOverlay();
  SMBAlertView::initLoginAlertWithTitle(title, message, std::move(answer))
      ->showAlertInViewController(customNavigationController());
}

void WindowsSMBController::smbDiscover_selectedPrinter(SMBDiscover&, const std::shared_ptr<HXPrinter>& printer) {
  findDriverForPrinter(printer);
}

void WindowsSMBController::smbDiscover_selectPrinterDidFail(SMBDiscover&, const SMBDiscoverError& error) {
  finishActivityWithEmptySet(false, error.localizedDescription);
}

void WindowsSMBController::findDriverForPrinter(const std::shared_ptr<HXPrinter>& printer) {
  SMBPrinterDriver::findDriverForPrinter(printer, shared());
}

}  // namespace quorlane
