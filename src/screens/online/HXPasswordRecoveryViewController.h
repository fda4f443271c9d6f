#pragma once
// Asks the online service to send a password reminder to an e-mail
// address. The form is locked while the request runs; success closes it.

#include <memory>

#include "connectivity/online/InetProviderDelegate.h"
#include "platform/ui/TextFieldDelegate.h"
#include "screens/controllers/CustomViewController.h"
#include "screens/online/ScreenRequest.h"

namespace quorlane {

class CustomShapedTextField;
class RoundRectButton;

class HXPasswordRecoveryViewController : public CustomViewController,
                                         public InetProviderDelegate,
                                         public ui::TextFieldDelegate {
 public:
  const std::shared_ptr<CustomShapedTextField>& emailField() const { return emailField_; }
  const std::shared_ptr<RoundRectButton>& bRecoverPassword() const { return bRecoverPassword_; }

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;

  void recoverPassword();
  void blockUI();
  void unblockUI();
  void hideKeyboard();

  bool textFieldShouldReturn(ui::TextField& field) override;
  void inetProvider_BusinessPrintersPasswordRecoveryFinished() override;
  bool handlesInetProviderErrors() const override { return true; }
  void inetProvider_Error(const std::string& message) override;

 private:
  bool inWindow() const;

  std::shared_ptr<CustomShapedTextField> emailField_;
  std::shared_ptr<RoundRectButton> bRecoverPassword_;
  ScreenRequest request_;
};

}  // namespace quorlane
