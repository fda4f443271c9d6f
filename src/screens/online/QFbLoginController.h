#pragma once
// Logs in to the online printing service with a business access code,
// optionally at a printing domain typed on the same screen. Its delegate
// hears of a successful login and closes the screen.

#include <memory>

#include "connectivity/online/InetProviderDelegate.h"
#include "platform/ui/TextFieldDelegate.h"
#include "screens/controllers/CustomViewController.h"
#include "screens/online/ScreenRequest.h"

namespace quorlane {

class AlphaButton;
class CustomShapedTextField;
class RoundRectButton;

class QFbLoginControllerDelegate {
 public:
  virtual ~QFbLoginControllerDelegate() = default;
  virtual void loginController_Done() = 0;
};

class QFbLoginController : public CustomViewController, public InetProviderDelegate, public ui::TextFieldDelegate {
 public:
  const std::shared_ptr<CustomShapedTextField>& loginField() const { return loginField_; }
  const std::shared_ptr<CustomShapedTextField>& serverField() const { return serverField_; }
  const std::shared_ptr<RoundRectButton>& btnAction() const { return btnAction_; }
  const std::shared_ptr<AlphaButton>& btnServer() const { return btnServer_; }
  std::shared_ptr<QFbLoginControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<QFbLoginControllerDelegate> delegate) { delegate_ = std::move(delegate); }

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;

  void login();
  void btnAction_Touched() { login(); }
  void btnServer_Touched();

  bool textFieldShouldReturn(ui::TextField& field) override;
  void inetProvider_LoginFinished() override;
  bool handlesInetProviderErrors() const override { return true; }
  void inetProvider_Error(const std::string& message) override;

 private:
  std::shared_ptr<CustomShapedTextField> loginField_;
  std::shared_ptr<CustomShapedTextField> serverField_;
  std::shared_ptr<RoundRectButton> btnAction_;
  std::shared_ptr<AlphaButton> btnServer_;
  std::weak_ptr<QFbLoginControllerDelegate> delegate_;
  ScreenRequest request_;
};

}  // namespace quorlane
