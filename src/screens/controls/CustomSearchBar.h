#pragma once
// The application's search field for filtering a list: a grey strip with a
// white rounded field, a magnifier and a placeholder that sit centred while
// the bar is idle, and a Cancel button that slides in while a query is
// edited or held. Its companion display controller hears every event first.

#include <memory>
#include <string>

#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/View.h"

namespace quorlane {

namespace ui {
class Button;
class ImageView;
class Label;
class TextField;
}  // namespace ui
class CustomSearchBar;
class CustomSearchDisplayController;

// What a bar tells its client; every call is optional.
class CustomSearchBarDelegate {
 public:
  virtual ~CustomSearchBarDelegate() = default;
  virtual void searchBar_textDidChange(CustomSearchBar&, const std::string& /*text*/) {}
  virtual bool searchBarShouldBeginEditing(CustomSearchBar&) { return true; }
  virtual void searchBarTextDidBeginEditing(CustomSearchBar&) {}
  virtual bool searchBarShouldEndEditing(CustomSearchBar&) { return true; }
  virtual void searchBarTextDidEndEditing(CustomSearchBar&) {}
  virtual void searchBarSearchButtonClicked(CustomSearchBar&) {}
};

class CustomSearchBar : public ui::View, public ui::TextFieldDelegate {
 public:
  // Seconds the icon, placeholder and Cancel take to move.
  static constexpr double kLayoutAnimation = 0.1;
  static constexpr double kCancelWidth = 60;

  static std::shared_ptr<CustomSearchBar> initWithFrame(const ui::Rect& frame);
  explicit CustomSearchBar(const ui::Rect& frame);
  const char* className() const override { return "CustomSearchBar"; }

  void setDelegate(std::weak_ptr<CustomSearchBarDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<CustomSearchDisplayController> controller() const { return controller_.lock(); }
  void setController(std::weak_ptr<CustomSearchDisplayController> controller) { controller_ = std::move(controller); }

  const std::string& text() const;
  // Runs the text callbacks as typing does.
  void setText(const std::string& text);
  const std::string& placeholder() const;
  void setPlaceholder(const std::string& placeholder);
  const std::shared_ptr<ui::View>& leftView() const { return leftView_; }
  void setLeftView(std::shared_ptr<ui::View> view);
  bool showsCancelButton() const { return showsCancelButton_; }
  void setShowsCancelButton(bool shows);
  bool enabled() const;
  void setEnabled(bool enabled);

  const std::shared_ptr<ui::TextField>& textField() const { return textField_; }
  const std::shared_ptr<ui::View>& textFieldBg() const { return textFieldBg_; }
  const std::shared_ptr<ui::ImageView>& icon() const { return icon_; }
  const std::shared_ptr<ui::Label>& placeholderLabel() const { return placeholderLabel_; }
  const std::shared_ptr<ui::Button>& cancelButton() const { return cancelButton_; }

  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  void layoutSubviews() override;

  void cancelButton_Touched();
  void grayView_Touched() { cancelButton_Touched(); }
  void textField_TextChanged();

  bool textFieldShouldBeginEditing(ui::TextField& field) override;
  void textFieldDidBeginEditing(ui::TextField& field) override;
  bool textFieldShouldEndEditing(ui::TextField& field) override;
  void textFieldDidEndEditing(ui::TextField& field) override;
  bool textFieldShouldReturn(ui::TextField& field) override;

 private:
  void animateLayout();

  std::shared_ptr<ui::TextField> textField_;
  std::shared_ptr<ui::View> textFieldBg_;
  std::shared_ptr<ui::ImageView> icon_;
  std::shared_ptr<ui::Label> placeholderLabel_;
  std::shared_ptr<ui::Button> cancelButton_;
  std::shared_ptr<ui::View> leftView_;
  bool showsCancelButton_ = false;
  std::weak_ptr<CustomSearchBarDelegate> delegate_;
  std::weak_ptr<CustomSearchDisplayController> controller_;
};

}  // namespace quorlane
