#pragma once
// A pushed screen with one text field for typing a single value (the margin,
// the number of copies). The caller sets up the field and a tag, and gets
// the screen back when the user confirms; it reads the text, applies it and
// pops the screen. Leaving by the back button applies nothing.

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/TextFieldDelegate.h"
#include "screens/controllers/CustomTableViewController.h"

namespace quorlane {

namespace ui {
class Button;
class TextField;
class View;
}  // namespace ui
class EditableCell;
class EditingViewController;

class EditingViewControllerDelegate {
 public:
  virtual ~EditingViewControllerDelegate() = default;
  virtual void editingViewController_Done(EditingViewController& editor) = 0;
};

class EditingViewController : public CustomTableViewController, public ui::TextFieldDelegate {
 public:
  explicit EditingViewController(ui::TableViewStyle style);

  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  void setDelegate(std::weak_ptr<EditingViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::shared_ptr<ui::TextField>& textField() const;
  const std::shared_ptr<EditableCell>& editCell() const { return editCell_; }
  // The phone's Done button; none on the tablet, where the keyboard's Done confirms.
  const std::shared_ptr<ui::Button>& doneButton() const { return doneButton_; }

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;

  // Gives the field the keyboard as soon as the pushed screen is in the
  // window (the navigation stack sends pushed screens no appearance calls).
  static void focusOnceShown(const std::shared_ptr<ui::View>& table, const std::shared_ptr<ui::TextField>& field);
  // The phone's Done button at the right edge of a form, `top` points down.
  static std::shared_ptr<ui::Button> makeDoneButton(double formWidth, double top, const std::string& title,
                                                    std::function<void()> touched);

  int tableView_numberOfRowsInSection(ui::TableView&, int) override { return 1; }
  std::shared_ptr<ui::TableViewCell> tableView_cellForRowAtIndexPath(ui::TableView& table,
                                                                     const ui::IndexPath& path) override;
  std::shared_ptr<ui::View> tableView_viewForHeaderInSection(ui::TableView& table, int section) override;
  std::optional<double> tableView_heightForHeaderInSection(ui::TableView&, int section) override {
    return section == 0 ? 45 : 10;
  }

  bool textFieldShouldReturn(ui::TextField& field) override;
  void btnDone_Touched();

 private:
  std::shared_ptr<EditableCell> editCell_;
  std::shared_ptr<ui::View> headerView_;
  std::shared_ptr<ui::Button> doneButton_;
  std::weak_ptr<EditingViewControllerDelegate> delegate_;
  int tag_ = 0;
};

}  // namespace quorlane
