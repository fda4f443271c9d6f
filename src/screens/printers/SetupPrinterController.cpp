#include "screens/printers/SetupPrinterController.h"

#include <algorithm>

#include "core/ModalPresenter.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Device.h"
#include "platform/ui/Font.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "screens/cells/MainMenuCell.h"
#include "screens/containers/CustomNavigationController.h"
#include "screens/containers/DeviceTraits.h"
#include "screens/controls/WizardButton.h"
#include "screens/online/ServerPrinterRows.h"
#include "screens/printers/BluetoothPrinterSource.h"
#include "screens/printers/BluetoothPrintersController.h"
#include "screens/printers/RecentPrintersController.h"
#include "screens/printers/WiFiPrintersController.h"
#include "screens/printers/WindowsSMBController.h"
#include "screens/views/TableHeaderView.h"

namespace quorlane {

namespace {

SetupPrinterController::Maker& wizardControllerMaker() {
  static SetupPrinterController::Maker maker;
  return maker;
}

// Phones with the taller screens keep clear space at the bottom edge.
bool hasBottomInset() {
  ui::Rect screen = ui::Device::current().screenBounds();
  double height = std::max(screen.width(), screen.height());
  return height == 812 || height == 896;
}

}  // namespace

SetupPrinterController::SetupPrinterController() : sections_(destinations()) {}

std::vector<SetupPrinterController::Section> SetupPrinterController::destinations() {
  // The sections in the order shown; a section whose screens this build does
  // not have yet stays out.
  std::vector<Section> sections = {
      {"printers.recent-printers",
       {{"main_menu_recent", "printers.recent-printers", [] { return std::make_shared<RecentPrintersController>(); }}}},
      {"printers.local-printers",
       {{"main_menu_wifi", "printers.wifi-printers", [] { return std::make_shared<WiFiPrintersController>(); }},
        {"main_menu_smb", "printers.windows-printers", [] {
           // Always the network root, with a browser of its own.
           auto root = std::make_shared<WindowsSMBController>();
           root->setTitle(localized("printers.windows-domains"));
           return root;
         }}}},
  };
  // Local printers in the order Wi-Fi, Bluetooth, Windows shares.
  if (BluetoothPrinterSource::shared()) {
    auto& local = sections[1].rows;
    local.insert(local.begin() + 1, {"main_menu_bluetooth", "printers.bluetooth-printers",
                                     [] { return std::make_shared<BluetoothPrintersController>(); }, true});
  }
  sections.push_back(ServerPrinterRows::hubSection());
  return sections;
}

void SetupPrinterController::setWizardControllerMaker(Maker maker) { wizardControllerMaker() = std::move(maker); }

void SetupPrinterController::viewDidLoad() {
  CustomTableViewController::viewDidLoad();
  setTitle(localized("printers.title"));
  bool tablet = DeviceTraits::isTablet();
  auto& table = tableView();
  table->setBackgroundColor(tablet ? ui::Color::rgb255(64, 64, 64) : ui::Color::rgb255(237, 240, 243));
  table->setSeparatorColor(tablet ? ui::Color::rgb255(80, 80, 80) : ui::Color::rgb255(224, 224, 224));
  view()->setBackgroundColor(table->backgroundColor());
  table->setAlwaysBounceVertical(false);
  table->setBounces(false);
  table->setTableFooterView(ui::make<ui::View>());
  ui::Rect frame = table->frame();
  table->setFrame({frame.x(), frame.y(), frame.width(), view()->height() - 90});
  rowsUpright_ = tablet && DeviceTraits::isPortrait();
  if (wizardControllerMaker()) buildFooter();
  if (tablet) pushDetailController(std::make_shared<RecentPrintersController>());
}

void SetupPrinterController::buildFooter() {
  footer_ = ui::make<ui::View>();
  footer_->setAutoresizingMask(ui::autoresizing::FlexibleTopMargin);
  footer_->setBackgroundColor(tableView()->backgroundColor());
  view()->addSubview(footer_);

  bottomBar_ = ui::make<ui::View>();
  bottomBar_->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleHeight);
  bottomBar_->setBackgroundColor(ui::Color::clearColor());
  bottomBar_->layer().setCornerRadius(10);
  footer_->addSubview(bottomBar_);

  btnWizard_ = ui::make<WizardButton>();
  btnWizard_->layer().setCornerRadius(5);
  btnWizard_->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleBottomMargin);
  std::weak_ptr<SetupPrinterController> weak = std::static_pointer_cast<SetupPrinterController>(shared());
  btnWizard_->addTarget(
      [weak](ui::Control&) {
        if (auto self = weak.lock()) self->btnWizard_Touched();
      },
      ui::controlevent::TouchUpInside);
  bottomBar_->addSubview(btnWizard_);

  wizardImage_ = ui::make<ui::ImageView>();
  wizardImage_->setImage(ui::Image::imageNamed("icon_wizard"));
  btnWizard_->addSubview(wizardImage_);

  wizardTitle_ = ui::make<ui::Label>();
  wizardTitle_->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleHeight);
  wizardTitle_->setTextAlignment(ui::TextAlignment::Center);
  wizardTitle_->setBackgroundColor(ui::Color::clearColor());
  wizardTitle_->setHighlightedTextColor(ui::Color::whiteColor());
  wizardTitle_->setNumberOfLines(0);
  wizardTitle_->setText(localized("wizard.title"));
  btnWizard_->addSubview(wizardTitle_);

  wizardSub_ = ui::make<ui::Label>();
  wizardSub_->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleHeight);
  wizardSub_->setBackgroundColor(ui::Color::clearColor());
  wizardSub_->setTextColor(ui::Color::darkGrayColor());
  wizardSub_->setFont(ui::Font::systemFontOfSize(13));
  wizardSub_->setTextAlignment(ui::TextAlignment::Center);
  wizardSub_->setNumberOfLines(0);
  wizardSub_->setText(localized("wizard.subtitle"));
  bottomBar_->addSubview(wizardSub_);

  gradient_ = std::make_shared<ui::GradientLayer>();
}

void SetupPrinterController::viewWillLayoutSubviews() {
  CustomTableViewController::viewWillLayoutSubviews();
  bool tablet = DeviceTraits::isTablet();
  bool upright = tablet && DeviceTraits::isPortrait();
  if (upright != rowsUpright_) {
    // Turned: the rows and section headers are made again at the new
    // height and width, or a caption would keep the old cell's size.
    rowsUpright_ = upright;
    tableView()->reloadData();
  }
  if (!footer_) return;
  double h = view()->height();
  double w = view()->width();
  if (upright) {
    footer_->setFrame({0, h - 180, 120, 180});
  } else if (tablet) {
    footer_->setFrame({0, h - 110, 220, 110});
  } else {
    footer_->setFrame({0, hasBottomInset() ? h - 120 : h - 90, w, 90});
  }
  bottomBar_->setFrame({5, 5, footer_->width() - 10, footer_->height() - 10});
  double barWidth = bottomBar_->width();
  btnWizard_->setFrame({5, 5, barWidth - 10, upright ? 100.0 : 49.0});
  ui::Rect button = btnWizard_->frame();
  if (upright) {
    wizardImage_->setAutoresizingMask(ui::autoresizing::FlexibleLeftMargin | ui::autoresizing::FlexibleRightMargin |
                                      ui::autoresizing::FlexibleBottomMargin);
    wizardImage_->setFrame({(button.width() - 45) / 2, 5, 45, 45});
    wizardTitle_->setFrame({5, 50, button.width() - 10, button.height() - 50});
    wizardTitle_->setFont(ui::Font::systemFontOfSize(13));
  } else {
    wizardImage_->setAutoresizingMask(ui::autoresizing::None);
    wizardImage_->setFrame({10, (button.height() - 30) / 2, 30, 30});
    wizardTitle_->setFrame({40, 0, button.width() - 50, button.height()});
    wizardTitle_->setFont(ui::Font::systemFontOfSize(17));
  }
  wizardSub_->setFrame({5, button.maxY(), barWidth - 10, bottomBar_->height() - button.maxY()});

  gradient_->setFrame(bottomBar_->bounds());
  gradient_->setColors({ui::Color::rgb255(219, 223, 224), ui::Color::rgb255(186, 192, 204)});
  gradient_->setCornerRadius(10);
  gradient_->removeFromSuperlayer();
  bottomBar_->layer().insertSublayer(gradient_, 0);
}

void SetupPrinterController::btnWizard_Touched() {
  auto& maker = wizardControllerMaker();
  auto presenter = ModalPresenter::shared();
  if (!maker || !presenter) return;
  presenter->presentModalController(std::make_shared<CustomNavigationController>(maker()));
}

int SetupPrinterController::numberOfSectionsInTableView(ui::TableView&) { return int(sections_.size()); }

int SetupPrinterController::tableView_numberOfRowsInSection(ui::TableView&, int section) {
  return int(sections_[size_t(section)].rows.size());
}

std::optional<std::string> SetupPrinterController::tableView_titleForHeaderInSection(ui::TableView&, int section) {
  return localized(sections_[size_t(section)].title);
}

std::optional<double> SetupPrinterController::tableView_heightForRowAtIndexPath(ui::TableView&,
                                                                               const ui::IndexPath&) {
  return MainMenuCell::preferredHeight();
}

std::optional<double> SetupPrinterController::tableView_heightForHeaderInSection(ui::TableView&, int) {
  return TableHeaderView::preferredHeight();
}

std::shared_ptr<ui::View> SetupPrinterController::tableView_viewForHeaderInSection(ui::TableView& table,
                                                                                  int section) {
  return TableHeaderView::headerWithWidth(view()->width(),
                                          tableView_titleForHeaderInSection(table, section).value_or(""));
}

std::shared_ptr<ui::TableViewCell> SetupPrinterController::tableView_cellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& path) {
  static const std::string kIdentifier = "mainCell";
  auto cell = table.dequeueReusableCellWithIdentifier(kIdentifier);
  if (!cell) cell = std::make_shared<MainMenuCell>(ui::TableViewCellStyle::Default, kIdentifier);
  const Row& row = sections_[size_t(path.section)].rows[size_t(path.row)];
  cell->imageView()->setImage(ui::Image::imageNamed(row.image));
  cell->textLabel()->setText(localized(row.text));
  if (DeviceTraits::isTablet()) {
    cell->textLabel()->setTextColor(ui::Color::rgb255(204, 204, 204));
    cell->setAccessoryType(ui::TableViewCellAccessoryType::None);
  } else {
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
  }
  return cell;
}

void SetupPrinterController::tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  pushDetailController(sections_[size_t(path.section)].rows[size_t(path.row)].make());
  table.deselectRowAtIndexPath(path, true);
}

}  // namespace quorlane
