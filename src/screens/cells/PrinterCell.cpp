#include "screens/cells/PrinterCell.h"

#include "platform/foundation/Localization.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "printing/drivers/HXDriverLibrary.h"
#include "printing/model/HXPrinter.h"

namespace quorlane {

namespace {
constexpr double kIndicatorSize = 16;

struct Indicator {
  const char* online;
  const char* offline;
  // The notice shown instead of the description while offline, if any.
  const char* offlineText;
};

Indicator indicatorFor(int32_t type) {
  switch (type) {
    case HXPrinter::kTypeWiFi:
    case HXPrinter::kTypeDesktopClient:
      return {"indicator_wifi_online", "indicator_wifi_offline", "printers.not-available"};
    case HXPrinter::kTypeSmb:
      return {"indicator_smb", "indicator_smb", nullptr};
    case HXPrinter::kTypeGoogle:
      return {"indicator_cloud", "indicator_cloud", nullptr};
    case HXPrinter::kTypeBluetooth:
      return {"indicator_bt_online", "indicator_bt_offline", "printers.bluetooth.not-available"};
    default:
      return {"indicator_inet_online", "indicator_inet_offline", nullptr};
  }
}
}  // namespace

PrinterCell::PrinterCell(ui::TableViewCellStyle, std::string reuseIdentifier)
    : BaseCell(ui::TableViewCellStyle::Subtitle, std::move(reuseIdentifier)) {
  imageView()->setImage(ui::Image::imageNamed("icon_printer2"));
  indicatorView_ = ui::make<ui::ImageView>(ui::Rect{0, 0, kIndicatorSize, kIndicatorSize});
  contentView()->addSubview(indicatorView_);
  genericView_ = ui::make<ui::ImageView>(ui::Image::imageNamed("indicator_warning"));
  contentView()->addSubview(genericView_);
  checkView_ = ui::make<ui::ImageView>(ui::Image::imageNamed("tablecell_check"));
  checkView_->setHidden(true);
  contentView()->addSubview(checkView_);
  textLabel()->setFont(ui::Font::systemFontOfSize(15));
  textLabel()->setTextColor(ui::Color::blackColor());
  detailTextLabel()->setFont(ui::Font::systemFontOfSize(12));
  detailTextLabel()->setTextColor(ui::Color::grayColor());
}

void PrinterCell::setPrinter(const std::shared_ptr<const HXPrinter>& printer) {
  if (!printer) {
    setNoPrinter();
    return;
  }
  setType(printer->type(), printer->title(), printer->description(), printer->driver(), printer->online());
}

void PrinterCell::setType(int32_t type, const std::optional<std::string>& title,
                          const std::optional<std::string>& description, const std::optional<std::string>& driver,
                          bool online) {
  Fill fill{type, title.value_or(""), description.value_or(""), driver, online};
  update([fill](PrinterCell& cell) { cell.showPrinter(fill); });
}

void PrinterCell::setNoPrinter() {
  update([](PrinterCell& cell) { cell.showNoPrinter(); });
}

void PrinterCell::update(std::function<void(PrinterCell&)> apply) {
  uint64_t ticket = ++generation_;
  if (isMainThread()) {
    apply(*this);
    return;
  }
  std::weak_ptr<PrinterCell> weak = std::static_pointer_cast<PrinterCell>(shared());
  dispatch::main([weak, ticket, apply = std::move(apply)] {
    auto self = weak.lock();
    // A reused row may have been given another printer, or none, meanwhile.
    if (self && self->generation_ == ticket) apply(*self);
  });
}

void PrinterCell::showPrinter(const Fill& fill) {
  imageView()->setHidden(false);
  genericView_->setHidden(!HXDriverLibrary::isGeneric(fill.driver));
  textLabel()->setText(fill.title);
  detailTextLabel()->setText(fill.description);
  Indicator indicator = indicatorFor(fill.type);
  indicatorView_->setImage(ui::Image::imageNamed(fill.online ? indicator.online : indicator.offline));
  if (!fill.online && indicator.offlineText) detailTextLabel()->setText(localized(indicator.offlineText));
  setNeedsLayout();
}

void PrinterCell::showNoPrinter() {
  textLabel()->setText(localized("options.noprinter"));
  detailTextLabel()->setText("");
  imageView()->setHidden(true);
  indicatorView_->setImage(nullptr);
  genericView_->setHidden(true);
  setNeedsLayout();
}

void PrinterCell::markSelected(ui::TableView& table, const std::vector<std::shared_ptr<HXPrinter>>& printers,
                               const HXPrinter& selected) {
  // Rows off screen are made with their tick when they scroll in.
  for (size_t row = 0; row < printers.size(); ++row) {
    if (auto cell = std::dynamic_pointer_cast<PrinterCell>(table.cellForRowAtIndexPath({0, int(row)}))) {
      cell->setChecked(printers[row]->groupsWith(selected));
    }
  }
}

void PrinterCell::setChecked(bool checked) {
  checked_ = checked;
  checkView_->setHidden(!checked);
  setNeedsLayout();
}

void PrinterCell::layoutSubviews() {
  BaseCell::layoutSubviews();
  ui::Size content = contentView()->bounds().size;
  double W = content.width, H = content.height;
  bool showsIcon = imageView()->image() && !imageView()->isHidden();
  imageView()->setFrame(showsIcon ? ui::Rect{0, 0, H, H} : ui::Rect::zero());
  double usable = W;
  if (!checkView_->isHidden()) {
    ui::Size check = checkView_->bounds().size;
    // Flush with an accessory, otherwise 10 points in from the edge.
    bool hasAccessory = accessoryView() || accessoryType() != ui::TableViewCellAccessoryType::None;
    double inset = hasAccessory ? 0 : 10;
    checkView_->setFrame({W - check.width - inset, (H - check.height) / 2, check.width, check.height});
    usable = W - check.width - inset;
  }
  double x = imageView()->frame().maxX() + 10;
  if (!detailTextLabel()->text().empty()) {
    textLabel()->setFrame({x, 4, usable - x, 20});
    detailTextLabel()->setFrame({x, 22, usable - x, 20});
  } else {
    textLabel()->setFrame({x, 0, usable - x, H});
    detailTextLabel()->setFrame(ui::Rect::zero());
  }
  ui::Size generic = genericView_->bounds().size;
  genericView_->setFrame({30, 28, generic.width, generic.height});
  indicatorView_->setFrame({28, 2, kIndicatorSize, kIndicatorSize});
}

}  // namespace quorlane
