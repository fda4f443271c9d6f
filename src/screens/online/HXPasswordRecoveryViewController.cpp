#include "screens/online/HXPasswordRecoveryViewController.h"

#include "connectivity/online/InetProvider.h"
#include "core/Globals.h"
#include "core/util/Utils.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Log.h"
#include "screens/controls/RoundRectButton.h"
#include "screens/online/OnlineForm.h"
#include "screens/views/CustomShapedTextField.h"

namespace quorlane {

void HXPasswordRecoveryViewController::viewDidLoad() {
  CustomViewController::viewDidLoad();
  setTitle(localized("printers.remote.recover-password"));
  OnlineForm::endEditingOnTap(view());
  double m = OnlineForm::margin();
  auto self = std::static_pointer_cast<HXPasswordRecoveryViewController>(shared());
  emailField_ = OnlineForm::makeField({m, 20, view()->width() - 2 * m, OnlineForm::kFieldHeight},
                                      localized("printers.remote.recover-password.email"),
                                      ui::KeyboardType::EmailAddress, self);
  view()->addSubview(emailField_);
  std::weak_ptr<HXPasswordRecoveryViewController> weak = self;
  bRecoverPassword_ = OnlineForm::addActionButton(*view(), emailField_->frame().maxY() + 20,
                                                  localized("printers.remote.recover-password.action"), [weak] {
                                                    if (auto screen = weak.lock()) screen->recoverPassword();
                                                  });
}

void HXPasswordRecoveryViewController::viewDidAppear(bool animated) {
  CustomViewController::viewDidAppear(animated);
  emailField_->becomeFirstResponder();
  unblockUI();
}

bool HXPasswordRecoveryViewController::inWindow() const { return loadedView() && loadedView()->window(); }

void HXPasswordRecoveryViewController::blockUI() {
  emailField_->setEnabled(false);
  bRecoverPassword_->setEnabled(false);
}

void HXPasswordRecoveryViewController::unblockUI() {
  emailField_->setEnabled(true);
  bRecoverPassword_->setEnabled(true);
}

void HXPasswordRecoveryViewController::hideKeyboard() { view()->endEditing(true); }

void HXPasswordRecoveryViewController::recoverPassword() {
  std::string email = emailField_->text();
  if (email.empty()) return;
  auto provider = globals().inetProvider;
  if (!provider || !request_.begin(*this)) return;
  QLOG_INFO("Password recovery!");
  blockUI();
  provider->startBusinessPrinterPasswordRecovery(std::static_pointer_cast<HXPasswordRecoveryViewController>(shared()),
                                                 email);
  OnlineForm::setNetworkActivity(true);
}

bool HXPasswordRecoveryViewController::textFieldShouldReturn(ui::TextField&) {
  recoverPassword();
  return true;
}

void HXPasswordRecoveryViewController::inetProvider_BusinessPrintersPasswordRecoveryFinished() {
  QLOG_INFO("InetProvider: password recovery has been successful.");
  OnlineForm::setNetworkActivity(false);
  Utils::alert(localized("printers.remote.recover-password.success-alert"),
               localized("printers.remote.recover-password"));
  if (!request_.end(*this) || !inWindow()) return;
  unblockUI();
  closeSelf();
}

void HXPasswordRecoveryViewController::inetProvider_Error(const std::string& message) {
  QLOG_ERROR("InetProvider reported error during password recovery: {}", message);
  OnlineForm::setNetworkActivity(false);
  if (!request_.end(*this) || !inWindow()) return;
  Utils::alertError(message);
  unblockUI();
  emailField_->becomeFirstResponder();
}

}  // namespace quorlane
