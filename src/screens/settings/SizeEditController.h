#pragma once
// The pushed screen on which the user types the width and height of a custom
// paper in whole millimetres. Confirming (Done or return in either field)
// hands both values to the delegate, which applies them and pops the screen.

#include <memory>

#include "platform/ui/TableViewController.h"
#include "platform/ui/TextFieldDelegate.h"

namespace quorlane {

namespace ui {
class Button;
class View;
}  // namespace ui
class SettingsCell;
class SizeEditController;

class SizeEditControllerDelegate {
 public:
  virtual ~SizeEditControllerDelegate() = default;
  virtual void sizeEditController_Done(SizeEditController& editor) = 0;
};

class SizeEditController : public ui::TableViewController, public ui::TextFieldDelegate {
 public:
  // Largest side in millimetres.
  static constexpr int kMaxSide = 999;

  explicit SizeEditController(ui::TableViewStyle style);

  void setDelegate(std::weak_ptr<SizeEditControllerDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::shared_ptr<SettingsCell>& cellWidth() const { return cellWidth_; }
  const std::shared_ptr<SettingsCell>& cellHeight() const { return cellHeight_; }
  const std::shared_ptr<ui::Button>& doneButton() const { return doneButton_; }

  // The typed sides as whole numbers, capped at kMaxSide; 0 when empty.
  int width() const;
  void setWidth(int millimetres);
  int height() const;
  void setHeight(int millimetres);

  void viewDidLoad() override;

  int tableView_numberOfRowsInSection(ui::TableView&, int) override { return 2; }
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                     const ui::IndexPath& path) override;
  // Rows are not selected; a tap on a row edits its field.
  std::optional<ui::IndexPath> tableView_willSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
    return std::nullopt;
  }
  std::shared_ptr<ui::View> tableView_viewForHeaderInSection(ui::TableView& table, int section) override;
  std::optional<double> tableView_heightForHeaderInSection(ui::TableView&, int section) override {
    return section == 0 ? 25 : 10;
  }

  bool textFieldShouldReturn(ui::TextField& field) override;
  void btnDone_Touched();

 private:
  std::shared_ptr<SettingsCell> makeCell(const std::string& caption, const std::string& placeholder);

  std::shared_ptr<ui::View> headerView_;
  std::shared_ptr<SettingsCell> cellWidth_;
  std::shared_ptr<SettingsCell> cellHeight_;
  std::shared_ptr<ui::Button> doneButton_;
  std::weak_ptr<SizeEditControllerDelegate> delegate_;
};

}  // namespace quorlane
