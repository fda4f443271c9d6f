#pragma once
// Registers a new account of the online printing service (name, e-mail,
// password) at the printing domain shown on the form. The service answers a
// registration like a login, so the new person is logged in when the
// screen closes.

#include <memory>
#include <string>

#include "connectivity/online/InetProviderDelegate.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/Types.h"
#include "screens/controllers/CustomViewController.h"
#include "screens/online/ScreenRequest.h"

namespace quorlane {

namespace ui {
class StackView;
}  // namespace ui
class CustomShapedTextField;
class DomainButton;
class RoundRectButton;

class HXNewUserController : public CustomViewController, public InetProviderDelegate, public ui::TextFieldDelegate {
 public:
  const std::shared_ptr<CustomShapedTextField>& nameField() const { return nameField_; }
  const std::shared_ptr<CustomShapedTextField>& emailField() const { return emailField_; }
  const std::shared_ptr<CustomShapedTextField>& passwordField() const { return passwordField_; }
  const std::shared_ptr<RoundRectButton>& btnAction() const { return btnAction_; }
  const std::shared_ptr<DomainButton>& btnChangeDomain() const { return btnChangeDomain_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;

  // Checks the form and registers; a failed check says why and sends nothing.
  void newUser();
  void btnAction_Touched() { newUser(); }
  void btnChangeDomain_Touched();
  void hideKeyboard();

  bool textFieldShouldReturn(ui::TextField& field) override;
  void inetProvider_LoginFinished() override;
  bool handlesInetProviderErrors() const override { return true; }
  void inetProvider_Error(const std::string& message) override;

 private:
  void configureViewHierarchy();
  std::shared_ptr<CustomShapedTextField> makeFieldWithType(ui::KeyboardType type, const std::string& placeholder);
  std::shared_ptr<ui::View> makeUserIdLabel();
  std::shared_ptr<ui::View> makeNameView();
  std::shared_ptr<ui::View> makeEmailView();
  std::shared_ptr<ui::View> makePasswordView();
  std::shared_ptr<ui::View> makeDomainView();
  std::shared_ptr<ui::View> makeActionButtonHolder();

  std::shared_ptr<CustomShapedTextField> nameField_;
  std::shared_ptr<CustomShapedTextField> emailField_;
  std::shared_ptr<CustomShapedTextField> passwordField_;
  std::shared_ptr<RoundRectButton> btnAction_;
  std::shared_ptr<DomainButton> btnChangeDomain_;
  float margin_ = 10;
  ScreenRequest request_;
};

}  // namespace quorlane
