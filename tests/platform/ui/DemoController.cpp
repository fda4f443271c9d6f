/*
 * Builds the demo screen tree, in which makeRoot wraps a thirty-row list controller in a
 * navigation controller. Selecting row 0 pushes a detail controller that lays out a label, a text
 * field, a switch and a bordered Done button, and tapping Done pops back. Selecting row 1 shows a
 * one-button alert. The list controller passes itself as the alert's delegate and holds the alert
 * in a member.
 */
#include "DemoController.h"

#include <string>

#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewController.h"
#include "platform/ui/TextField.h"

namespace quorlane::ui {

namespace {

// Background colour of the detail screen only.
const Color kBackground = Color::rgb255(241, 243, 247);

class DemoDetailController : public ViewController {
 public:
  DemoDetailController() { setTitle("Details"); }
  void viewDidLoad() override {
    auto& root = view();
    root->setBackgroundColor(kBackground);
    double w = root->width();
    // Controls keep a 20-point margin on each side, so on a 375-point-wide root they are 335
    // points wide.
    auto label = std::make_shared<Label>(Rect{20, 20, w - 40, 44});
    label->setText("A label, a text field, a switch and a button.");
    label->setNumberOfLines(0);
    // FlexibleWidth lets the label follow the root's width, keeping those margins when it is
    // resized.
    label->setAutoresizingMask(autoresizing::FlexibleWidth);
    root->addSubview(label);
    auto field = std::make_shared<TextField>(Rect{20, 80, w - 40, 36});
    field->setBorderStyle(TextBorderStyle::RoundedRect);
    field->setPlaceholder("Printer address");
    field->setClearButtonMode(TextFieldViewMode::WhileEditing);
    field->setAutoresizingMask(autoresizing::FlexibleWidth);
    root->addSubview(field);
    auto toggle = std::make_shared<Switch>(Rect{20, 136, 0, 0});
    toggle->setOn(true);
    root->addSubview(toggle);
    auto done = Button::buttonWithType(ButtonType::System);
    done->setTitle("Done", controlstate::Normal);
    done->setFrame({20, 190, w - 40, 44});
    done->setAutoresizingMask(autoresizing::FlexibleWidth);
    done->layer().setBorderWidth(1);
    // The border takes the button's tint colour, so the outline matches the System title colour.
    done->layer().setBorderColor(done->tintColor());
    done->layer().setCornerRadius(8);
    done->addTarget(
        [this](Control&) {
          // Outside a navigation controller the tap does nothing.
          if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
        },
        controlevent::TouchUpInside);
    root->addSubview(done);
  }
};

class DemoListController : public TableViewController, public AlertViewDelegate {
 public:
  DemoListController() : TableViewController(TableViewStyle::Plain) { setTitle("Toolkit"); }

  // A fixed thirty rows, so most rows fall to the default case.
  int tableView_numberOfRowsInSection(TableView&, int) override { return 30; }
  std::shared_ptr<TableViewCell> tableView_cellForRowAtIndexPath(TableView& table, const IndexPath& path) override {
    // Cells come back from reuse with an earlier row's settings, so every branch below sets the
    // text, the detail and the accessory.
    auto cell = table.dequeueReusableCellWithIdentifier("demo");
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Value1, "demo");
    switch (path.row) {
      case 0:
        cell->textLabel()->setText("Details");
        cell->detailTextLabel()->setText("push");
        cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
        break;
      case 1:
        cell->textLabel()->setText("Alert");
        cell->detailTextLabel()->setText("show");
        cell->setAccessoryType(TableViewCellAccessoryType::None);
        break;
      default:
        cell->textLabel()->setText("Row " + std::to_string(path.row));
        cell->detailTextLabel()->setText("");
        // Only row 2 gets a checkmark, and every other default row clears one a reused cell may
        // carry.
        cell->setAccessoryType(path.row == 2 ? TableViewCellAccessoryType::Checkmark
                                             : TableViewCellAccessoryType::None);
    }
    return cell;
  }
  void tableView_didSelectRowAtIndexPath(TableView& table, const IndexPath& path) override {
    // Deselects before acting, so the row does not stay highlighted under the pushed screen or the
    // alert.
    table.deselectRowAtIndexPath(path, true);
    if (path.row == 0) {
      if (auto* nav = navigationController()) nav->pushViewController(std::make_shared<DemoDetailController>(), true);
    } else if (path.row == 1) {
      // shared_from_this gives a base-class pointer, which is cast back so this controller can be
      // handed over as the AlertViewDelegate. This requires the controller to be owned by a
      // shared_ptr, as makeRoot does.
      auto self = std::static_pointer_cast<DemoListController>(shared_from_this());
      // A new alert replaces the held one, dropping this controller's reference to the previous
      // alert.
      alert_ = std::make_shared<AlertView>("Hello", "This alert is drawn by the view tree.",
                                           std::static_pointer_cast<AlertViewDelegate>(self), "OK");
      alert_->show();
    }
  }

 private:
  std::shared_ptr<AlertView> alert_;
};

}  // namespace

std::shared_ptr<ViewController> DemoController::makeRoot() {
  return std::make_shared<NavigationController>(std::make_shared<DemoListController>());
}

}  // namespace quorlane::ui
