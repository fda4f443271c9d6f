#pragma once
// Stores the browser's current page as a favourite under a name the user can
// edit; a favourite without a name is not stored.

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/TextFieldDelegate.h"
#include "screens/controllers/CustomViewController.h"
#include "sources/web/WebBookmarksDelegate.h"

namespace quorlane {

class CustomShapedTextField;

class WebAddBookmarkController : public CustomViewController, public ui::TextFieldDelegate {
 public:
  std::weak_ptr<WebBookmarksDelegate> delegate() const { return delegate_; }
  void setDelegate(std::weak_ptr<WebBookmarksDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::optional<std::string>& address() const { return address_; }
  void setAddress(std::optional<std::string> address) { address_ = std::move(address); }
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::shared_ptr<CustomShapedTextField>& textField() const { return textField_; }

  void viewDidLoad() override;
  void btnAction_Touched();
  bool textFieldShouldReturn(ui::TextField& field) override;
  void addBookmark();

 private:
  std::weak_ptr<WebBookmarksDelegate> delegate_;
  std::optional<std::string> address_;
  std::string name_;
  std::shared_ptr<CustomShapedTextField> textField_;
};

}  // namespace quorlane
