#include "screens/printers/BluetoothPrintersController.h"

#include <cctype>

#include "core/Globals.h"
#include "core/analytics/VNTAnalytics.h"
#include "core/util/Utils.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/TextCase.h"
#include "platform/ui/Application.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXPrinterList.h"
#include "screens/about/ProductSite.h"
#include "screens/cells/PrinterCell.h"
#include "screens/printers/BluetoothPrinterSource.h"
#include "screens/views/Palette.h"

namespace quorlane {

namespace {
std::shared_ptr<BluetoothPrinterSource>& installedSource() {
  static std::shared_ptr<BluetoothPrinterSource> source;
  return source;
}

std::vector<std::shared_ptr<HXPrinter>> thermalPrinters() {
  auto source = BluetoothPrinterSource::shared();
  return source ? source->thermalPrinters() : std::vector<std::shared_ptr<HXPrinter>>{};
}
}  // namespace

std::shared_ptr<BluetoothPrinterSource> BluetoothPrinterSource::shared() { return installedSource(); }
void BluetoothPrinterSource::setShared(std::shared_ptr<BluetoothPrinterSource> source) {
  installedSource() = std::move(source);
}

BluetoothPrintersController::BluetoothPrintersController()
    : noPrinterLabel_(ui::make<ui::Label>()), siteLabel_(ui::make<ui::Label>()), siteLink_(ui::make<ui::Label>()) {
  siteLink_->setUserInteractionEnabled(true);
  siteLink_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) {
    openSupportedPrinters();
  }));
}

bool BluetoothPrintersController::namesAccessory(const std::string& title) {
  std::string word;
  for (size_t i = 0; i <= title.size(); ++i) {
    unsigned char c = i < title.size() ? static_cast<unsigned char>(title[i]) : ' ';
    if (std::isalnum(c)) {
      word.push_back(lowercase(static_cast<char>(c)));
      continue;
    }
    if (word == "able") return true;
    word.clear();
  }
  return false;
}

gfx::Size BluetoothPrintersController::getTextSize(const std::string& text, double width, double height) {
  return Utils::textSize(text, {width, height}, gfx::Font::system(17), gfx::LineBreakMode::WordWrap);
}

void BluetoothPrintersController::viewDidLoad() {
  CustomTableViewController::viewDidLoad();
  setTitle("Bluetooth printers");
  view()->setBackgroundColor(Palette::background());
  tableView()->setBackgroundColor(Palette::background());
  std::weak_ptr<BluetoothPrintersController> weak = std::static_pointer_cast<BluetoothPrintersController>(shared());
  scanObserver_ = NotificationCenter::defaultCenter().addObserver("btScanFinished", nullptr, [weak](const Notification&) {
    if (auto self = weak.lock()) self->btScanFinished();
  });
  if (auto source = BluetoothPrinterSource::shared()) source->scan();
}

void BluetoothPrintersController::btScanFinished() {
  auto& table = tableView();
  if (!thermalPrinters().empty()) {
    noPrinterLabel_->removeFromSuperview();
    siteLabel_->removeFromSuperview();
    siteLink_->removeFromSuperview();
    table->setAlpha(1);
  } else {
    struct Text {
      const std::shared_ptr<ui::Label>& label;
      const char* key;
      ui::Color color;
    };
    for (const Text& t : {Text{noPrinterLabel_, "printers.bluetooth.empty", ui::Color::lightGrayColor()},
                          Text{siteLabel_, "printers.bluetooth.site-text", ui::Color::lightGrayColor()},
                          Text{siteLink_, "printers.bluetooth.website", ui::Color::rgb255(54, 153, 216)}}) {
      t.label->setText(localized(t.key));
      t.label->setFont(ui::Font::systemFontOfSize(17));
      t.label->setTextAlignment(ui::TextAlignment::Center);
      t.label->setLineBreakMode(ui::LineBreakMode::WordWrap);
      t.label->setNumberOfLines(0);
      t.label->setBackgroundColor(ui::Color::clearColor());
      t.label->setTextColor(t.color);
      view()->addSubview(t.label);
    }
    table->setAlpha(0);
  }
  table->reloadData();
  view()->setNeedsLayout();
}

void BluetoothPrintersController::viewWillLayoutSubviews() {
  CustomTableViewController::viewWillLayoutSubviews();
  double w = view()->width();
  double h = view()->height();
  auto size1 = getTextSize(localized("printers.bluetooth.empty"), w, h);
  auto size2 = getTextSize(localized("printers.bluetooth.site-text"), w, h);
  auto size3 = getTextSize(localized("printers.bluetooth.website"), w, h);
  // Each label is as wide as its text, which it would cut otherwise.
  noPrinterLabel_->setFrame({w / 2 - size1.width / 2, 20, size1.width, size1.height});
  siteLabel_->setFrame({w / 2 - size2.width / 2, noPrinterLabel_->bottom() + 5, size2.width, size2.height});
  siteLink_->setFrame({w / 2 - size3.width / 2, siteLabel_->bottom(), size3.width, size3.height});
}

void BluetoothPrintersController::openSupportedPrinters() {
  ui::Application::shared().openURL(ProductSite::url("/list_of_supported_printers.php?platform=ios"));
}

int BluetoothPrintersController::tableView_numberOfRowsInSection(ui::TableView&, int) {
  return int(thermalPrinters().size());
}

std::shared_ptr<ui::TableViewCell> BluetoothPrintersController::tableView_cellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& path) {
  static const std::string kIdentifier = "btCell";
  auto cell = std::dynamic_pointer_cast<PrinterCell>(table.dequeueReusableCellWithIdentifier(kIdentifier));
  if (!cell) cell = std::make_shared<PrinterCell>(ui::TableViewCellStyle::Subtitle, kIdentifier);
  auto printers = thermalPrinters();
  if (path.row >= int(printers.size())) return cell;
  const auto& printer = printers[size_t(path.row)];
  cell->setPrinter(printer);
  auto& list = globals().printerList;
  auto selected = list ? list->selectedPrinter() : nullptr;
  cell->setChecked(selected && printer->groupsWith(*selected));
  return cell;
}

void BluetoothPrintersController::tableView_didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
  auto printers = thermalPrinters();
  auto& list = globals().printerList;
  if (list && path.row < int(printers.size())) {
    auto printer = printers[size_t(path.row)];
    list->setSelectedPrinter(printer);
    PrinterCell::markSelected(table, printers, *printer);
    VNTAnalytics::log("printers_bluetooth");
    VNTAnalytics::log("printers", AnalyticsParameters{{"type", "bluetooth"}});
    auto source = BluetoothPrinterSource::shared();
    if (source && namesAccessory(printer->title().value_or(""))) {
      source->closeSession();
      source->setAccessoryForController(printer);
    }
  }
  table.deselectRowAtIndexPath(path, true);
}

}  // namespace quorlane
