/*
 * Edits a custom paper size in whole millimetres in two fixed cells, one for width and one for
 * height. The delegate sets the starting values, then reads width() and height() when Done is
 * reported. Done is reported by the Return key or, except on tablets, by a button added to the
 * table.
 */
#include "screens/settings/SizeEditController.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/util/StringUtils.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "screens/cells/SettingsCell.h"
#include "screens/containers/DeviceTraits.h"
#include "screens/settings/EditingViewController.h"

namespace quorlane {

namespace {
// The text is read as an integer and held within 0 to kMaxSide, so anything below 0 becomes 0 and
// anything above becomes kMaxSide.
int sideOf(const SettingsCell& cell) {
  return std::clamp(intValue(cell.textField()->text()), 0, SizeEditController::kMaxSide);
}
}  // namespace

// The two cells are made once and handed back for rows 0 and 1 instead of being dequeued, so typed
// text survives scrolling.
SizeEditController::SizeEditController(ui::TableViewStyle style) : ui::TableViewController(style) {
  setTitle(localized("options.paper-size"));
  headerView_ = ui::make<ui::View>(ui::Rect{0, 0, 5, 100});
  cellWidth_ = makeCell("Width", "216");
  cellHeight_ = makeCell("Height", "279");
}

std::shared_ptr<SettingsCell> SizeEditController::makeCell(const std::string& caption, const std::string& placeholder) {
  auto cell = ui::make<SettingsCell>(ui::TableViewCellStyle::Default, "");
  cell->textLabel()->setText(caption);
  cell->setTextWidth(80);
  cell->textField()->setPlaceholder(placeholder);
  cell->textField()->setKeyboardType(ui::KeyboardType::NumberPad);
  return cell;
}

int SizeEditController::width() const { return sideOf(*cellWidth_); }
void SizeEditController::setWidth(int millimetres) { cellWidth_->textField()->setText(fmt::format("{}", millimetres)); }
int SizeEditController::height() const { return sideOf(*cellHeight_); }
void SizeEditController::setHeight(int millimetres) {
  cellHeight_->textField()->setText(fmt::format("{}", millimetres));
}

void SizeEditController::viewDidLoad() {
  ui::TableViewController::viewDidLoad();
  // Needs the controller to be owned by a shared pointer by the time the view loads. The fields
  // hold only weak references to it.
  auto self = std::static_pointer_cast<SizeEditController>(shared());
  for (const auto& cell : {cellWidth_, cellHeight_}) {
    cell->textField()->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(self));
  }
  // The width field gets the focus once the table is shown.
  EditingViewController::focusOnceShown(tableView(), cellWidth_->textField());
  if (DeviceTraits::isTablet()) return;
  std::weak_ptr<SizeEditController> weak = self;
  // The closure captures a weak reference, so the button does not keep the editor alive after it
  // is popped.
  doneButton_ = EditingViewController::makeDoneButton(view()->width(), 130, localized("button.done"), [weak] {
    if (auto editor = weak.lock()) editor->btnDone_Touched();
  });
  tableView()->addSubview(doneButton_);
}

std::shared_ptr<ui::TableViewCell> SizeEditController::tableView_cellForRowAtIndexPath(ui::TableView&,
                                                                                     const ui::IndexPath& path) {
  if (path.row == 0) return cellWidth_;
  if (path.row == 1) return cellHeight_;
  // Any other row gets no cell.
  return nullptr;
}

std::shared_ptr<ui::View> SizeEditController::tableView_viewForHeaderInSection(ui::TableView&, int section) {
  return section == 0 ? headerView_ : nullptr;
}

// Return acts like the Done button.
bool SizeEditController::textFieldShouldReturn(ui::TextField&) {
  btnDone_Touched();
  return true;
}

void SizeEditController::btnDone_Touched() {
  if (auto delegate = delegate_.lock()) delegate->sizeEditController_Done(*this);
}

}  // namespace quorlane
