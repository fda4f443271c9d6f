#pragma once
// Logs in to the online printing service with a user id and a password at
// the printing domain shown on the screen; closes itself once logged in.

#include <memory>

#include "connectivity/online/InetProviderDelegate.h"
#include "platform/ui/TextFieldDelegate.h"
#include "screens/controllers/CustomViewController.h"
#include "screens/online/ScreenRequest.h"

namespace quorlane {

class CustomShapedTextField;
class DomainButton;
class RoundRectButton;

class HXLoginController : public CustomViewController, public InetProviderDelegate, public ui::TextFieldDelegate {
 public:
  const std::shared_ptr<CustomShapedTextField>& loginField() const { return loginField_; }
  const std::shared_ptr<CustomShapedTextField>& passwordField() const { return passwordField_; }
  const std::shared_ptr<DomainButton>& btnChangeDomain() const { return btnChangeDomain_; }
  const std::shared_ptr<RoundRectButton>& btnAction() const { return btnAction_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;

  void login();
  void btnAction_Touched() { login(); }
  void btnChangeDomain_Touched();
  void hideKeyboard();

  bool textFieldShouldReturn(ui::TextField& field) override;
  void inetProvider_LoginFinished() override;
  bool handlesInetProviderErrors() const override { return true; }
  void inetProvider_Error(const std::string& message) override;

 private:
  std::shared_ptr<CustomShapedTextField> loginField_;
  std::shared_ptr<CustomShapedTextField> passwordField_;
  std::shared_ptr<DomainButton> btnChangeDomain_;
  std::shared_ptr<RoundRectButton> btnAction_;
  ScreenRequest request_;
  // The login succeeded while a screen opened from this form (the printing
  // domain) was on top: back from it, the form closes.
  bool loggedIn_ = false;
};

}  // namespace quorlane
