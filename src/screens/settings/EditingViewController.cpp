/*
 * A one-row table screen whose single editable cell, built in the constructor, holds the text
 * field the caller sets up. viewDidLoad makes this controller the field's delegate, asks for the
 * keyboard once the screen is in a window and, on phones, adds a Done button. The button and the
 * keyboard's return key both end in btnDone_Touched, which hands the screen to the delegate.
 * Disappearing only dismisses the keyboard.
 */
#include "screens/settings/EditingViewController.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "screens/cells/EditableCell.h"
#include "screens/containers/DeviceTraits.h"

namespace quorlane {

EditingViewController::EditingViewController(ui::TableViewStyle style) : CustomTableViewController(style) {
  // Made at once, so the caller can set the field up before the screen shows.
  headerView_ = ui::make<ui::View>(ui::Rect{0, 0, 5, 100});
  editCell_ = ui::make<EditableCell>(ui::TableViewCellStyle::Default, "cell");
  // The return key reads Done because textFieldShouldReturn confirms the value just as the Done
  // button does.
  editCell_->textField()->setReturnKeyType(ui::ReturnKeyType::Done);
}

const std::shared_ptr<ui::TextField>& EditingViewController::textField() const { return editCell_->textField(); }

void EditingViewController::viewDidLoad() {
  CustomTableViewController::viewDidLoad();
  auto& table = tableView();
  table->setScrollEnabled(false);
  auto self = std::static_pointer_cast<EditingViewController>(shared());
  // Passed as a weak pointer, so the field does not keep its controller alive.
  textField()->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(self));
  focusOnceShown(table, textField());
  if (DeviceTraits::isTablet()) return;
  std::weak_ptr<EditingViewController> weak = self;
  // The closure captures only a weak pointer. The button lives in the table this controller owns,
  // so a strong capture would let the controller keep itself alive through its own subview.
  doneButton_ = makeDoneButton(view()->width(), 110, "Done", [weak] {
    if (auto editor = weak.lock()) editor->btnDone_Touched();
  });
  table->addSubview(doneButton_);
}

std::shared_ptr<ui::Button> EditingViewController::makeDoneButton(double formWidth, double top,
                                                                  const std::string& title,
                                                                  std::function<void()> touched) {
  // Placed 100 in from the right. With a width of 320 it spans 220 to 310, leaving 10 at the edge,
  // and the flexible left margin keeps that gap when the form resizes.
  auto button = ui::make<ui::Button>(ui::ButtonType::System, ui::Rect{formWidth - 100, top, 90, 40});
  button->setAutoresizingMask(ui::autoresizing::FlexibleLeftMargin | ui::autoresizing::FlexibleBottomMargin);
  button->setTitle(title, ui::controlstate::Normal);
  button->addTarget([touched = std::move(touched)](ui::Control&) { touched(); }, ui::controlevent::TouchUpInside);
  return button;
}

void EditingViewController::focusOnceShown(const std::shared_ptr<ui::View>& table,
                                           const std::shared_ptr<ui::TextField>& field) {
  std::weak_ptr<ui::View> weakTable = table;
  std::weak_ptr<ui::TextField> weakField = field;
  // Deferred to a later turn of the main loop so the push can first put the table in a window. The
  // weak captures let a screen popped before then be released instead of kept alive.
  dispatch::main([weakTable, weakField] {
    auto shownTable = weakTable.lock();
    auto shownField = weakField.lock();
    // A table still outside a window gets no focus, and the request is not retried.
    if (!shownTable || !shownField || !shownTable->window()) return;
    // The row joins the table with its layout.
    shownTable->layoutIfNeeded();
    shownField->becomeFirstResponder();
  });
}

void EditingViewController::viewWillDisappear(bool animated) {
  CustomTableViewController::viewWillDisappear(animated);
  // Dismisses the keyboard however the screen is left, including by the back button.
  textField()->resignFirstResponder();
}

std::shared_ptr<ui::TableViewCell> EditingViewController::tableView_cellForRowAtIndexPath(ui::TableView&,
                                                                                        const ui::IndexPath&) {
  // The table has one row, so the same prebuilt cell is returned every time.
  return editCell_;
}

std::shared_ptr<ui::View> EditingViewController::tableView_viewForHeaderInSection(ui::TableView&, int section) {
  return section == 0 ? headerView_ : nullptr;
}

bool EditingViewController::textFieldShouldReturn(ui::TextField&) {
  btnDone_Touched();
  // The return key confirms exactly like the Done button; returning false skips the field's own
  // return handling.
  return false;
}

void EditingViewController::btnDone_Touched() {
  // Does nothing once the delegate is gone.
  if (auto delegate = delegate_.lock()) delegate->editingViewController_Done(*this);
}

}  // namespace quorlane
