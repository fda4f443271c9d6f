#include "screens/containers/MainNavigationController.h"

#include "core/Globals.h"
#include "core/ModalPresenter.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXPrinterList.h"
#include "screens/containers/DeviceTraits.h"
#include "screens/containers/HXCustomSplitViewController.h"
#include "screens/controls/NavbarPrintersGraphicButton.h"

namespace quorlane {

namespace {
std::function<std::shared_ptr<ui::ViewController>()>& setupPrinterControllerMaker() {
  static std::function<std::shared_ptr<ui::ViewController>()> maker;
  return maker;
}
}  // namespace

MainNavigationController::~MainNavigationController() = default;

void MainNavigationController::setSetupPrinterControllerMaker(
    std::function<std::shared_ptr<ui::ViewController>()> maker) {
  setupPrinterControllerMaker() = std::move(maker);
}

void MainNavigationController::viewDidLoad() {
  CustomNavigationController::viewDidLoad();
  if (!navigationBar()) return;
  // On the phone the printer button takes the whole bar.
  titleLabel()->setHidden(!DeviceTraits::isTablet());

  auto& bar = navigationBar();
  printerButton_ = ui::make<NavbarPrintersGraphicButton>(ui::Rect{view()->width() - 247, 5, 242, 34});
  printerButton_->setAutoresizingMask(ui::autoresizing::FlexibleLeftMargin);
  std::weak_ptr<MainNavigationController> weak = std::static_pointer_cast<MainNavigationController>(shared());
  printerButton_->addTarget(
      [weak](ui::Control&) {
        if (auto self = weak.lock()) self->printerButton_Touched();
      },
      ui::controlevent::TouchUpInside);
  bar->addSubview(printerButton_);

  ui::Size button = printerButton_->bounds().size;
  ivArrow_ = ui::make<ui::ImageView>(ui::Rect{button.width - 22, 12, 14, 9});
  ivArrow_->setAutoresizingMask(ui::autoresizing::FlexibleLeftMargin);
  ivArrow_->setImage(ui::Image::imageNamed("arrow_down"));
  printerButton_->addSubview(ivArrow_);

  std::string manage = localized("printers.title");
  ui::Font manageFont = ui::Font::systemFontOfSize(14);
  double textWidth = manageFont.sizeOfText(manage, button).width;
  manageLabel_ = ui::make<ui::Label>(ui::Rect{button.width / 2 - textWidth / 2, 0, button.width - 30, button.height});
  manageLabel_->setAutoresizingMask(ui::autoresizing::FlexibleWidth);
  manageLabel_->setText(manage);
  manageLabel_->setFont(manageFont);
  manageLabel_->setTextColor(ui::Color::whiteColor());
  manageLabel_->setBackgroundColor(ui::Color::clearColor());
  printerButton_->addSubview(manageLabel_);

  printerLabel_ = ui::make<ui::Label>(ui::Rect{34, 4, button.width - 56, 26});
  printerLabel_->setAutoresizingMask(ui::autoresizing::FlexibleWidth);
  printerLabel_->setFont(ui::Font::boldSystemFontOfSize(14));
  printerLabel_->setTextColor(ui::Color::whiteColor());
  printerLabel_->setBackgroundColor(ui::Color::clearColor());
  printerLabel_->setHidden(true);
  printerButton_->addSubview(printerLabel_);

  ivPrinter_ = ui::make<ui::ImageView>(ui::Rect{6, 7, 24, 19});
  ivPrinter_->setHidden(true);
  printerButton_->addSubview(ivPrinter_);

  setLogo();
  refreshPrinterButton();
  // Selection can change on a discovery thread: the container is locked only
  // on the main thread, so its last reference never goes on a worker.
  selectionObserver_ = NotificationCenter::defaultCenter().addObserver(
      "SELECTEDPRINTER_CHANGED", nullptr, [weak](const Notification& notification) {
        dispatch::main([weak, notification] {
          if (auto self = weak.lock()) self->selectedPrinter_Changed(notification);
        });
      });
}

void MainNavigationController::printerButton_Touched() { openManagePrinters(); }

void MainNavigationController::openManagePrinters() {
  auto& maker = setupPrinterControllerMaker();
  auto presenter = ModalPresenter::shared();
  if (!maker || !presenter) {
    QLOG_WARN("printer set-up is not available");
    return;
  }
  auto setup = maker();
  std::shared_ptr<ui::ViewController> shown = setup;
  if (DeviceTraits::isTablet()) {
    auto split = std::make_shared<HXCustomSplitViewController>();
    split->setPortraitMenuWidth(kHubPortraitMenuWidth);
    split->setLandscapeMenuWidth(kHubLandscapeMenuWidth);
    split->setMenuController(setup);
    split->setTitle(setup->title());
    shown = split;
  }
  presenter->presentModalController(std::make_shared<CustomNavigationController>(shown));
}

void MainNavigationController::refreshPrinterButton() {
  // Selection can change on a discovery thread; the bar is main-thread work.
  std::weak_ptr<MainNavigationController> weak = std::static_pointer_cast<MainNavigationController>(shared());
  dispatch::main([weak] {
    if (auto self = weak.lock()) self->showSelectedPrinter();
  });
}

void MainNavigationController::showSelectedPrinter() {
  if (!printerButton_) return;
  auto& list = globals().printerList;
  std::shared_ptr<HXPrinter> printer = list ? list->selectedPrinter() : nullptr;
  setLogo();
  manageLabel_->setHidden(printer != nullptr);
  printerLabel_->setHidden(printer == nullptr);
  ivPrinter_->setHidden(printer == nullptr);
  printerLabel_->setText(printer ? printer->title().value_or("") : "");
}

void MainNavigationController::setLogo() {
  if (!ivPrinter_) return;
  auto& current = globals().currentPrinter;
  bool bluetooth = current && current->type() == HXPrinter::kTypeBluetooth;
  ivPrinter_->setImage(ui::Image::imageNamed(bluetooth ? "titlebar_bt_icon" : "titlebar_wifi_icon"));
}

void MainNavigationController::selectedPrinter_Changed(const Notification&) { refreshPrinterButton(); }

}  // namespace quorlane
