#include "screens/online/HXLoginController.h"

#include "connectivity/online/InetProvider.h"
#include "core/Globals.h"
#include "core/util/Utils.h"
#include "platform/foundation/Localization.h"
#include "screens/controls/RoundRectButton.h"
#include "screens/online/DomainButton.h"
#include "screens/online/HXServerController.h"
#include "screens/online/OnlineForm.h"
#include "screens/views/CustomShapedTextField.h"

namespace quorlane {

void HXLoginController::viewDidLoad() {
  CustomViewController::viewDidLoad();
  setTitle(localized("printers.remote.login.title"));
  OnlineForm::endEditingOnTap(view());
  double m = OnlineForm::margin();
  double width = view()->width() - 2 * m;
  auto self = std::static_pointer_cast<HXLoginController>(shared());

  loginField_ = OnlineForm::makeField({m, 20, width, OnlineForm::kFieldHeight},
                                      localized("printers.remote.login.userid"), ui::KeyboardType::URL, self);
  view()->addSubview(loginField_);
  passwordField_ = OnlineForm::makeField({m, loginField_->frame().maxY() + 10, width, OnlineForm::kFieldHeight},
                                         localized("printers.remote.login.password"), ui::KeyboardType::Default, self);
  passwordField_->setSecureTextEntry(true);
  view()->addSubview(passwordField_);

  std::weak_ptr<HXLoginController> weak = self;
  btnChangeDomain_ =
      ui::make<DomainButton>(ui::Rect{m, passwordField_->frame().maxY() + 10, width, OnlineForm::kFieldHeight});
  btnChangeDomain_->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleBottomMargin);
  btnChangeDomain_->addTarget(
      [weak](ui::Control&) {
        if (auto screen = weak.lock()) screen->btnChangeDomain_Touched();
      },
      ui::controlevent::TouchUpInside);
  view()->addSubview(btnChangeDomain_);

  btnAction_ = OnlineForm::addActionButton(*view(), btnChangeDomain_->frame().maxY() + 20,
                                           localized("printers.remote.login.action"), [weak] {
                                             if (auto screen = weak.lock()) screen->btnAction_Touched();
                                           });
}

void HXLoginController::viewWillAppear(bool animated) {
  CustomViewController::viewWillAppear(animated);
  // Back from the printing-domain screen, the new domain shows.
  btnChangeDomain_->showPrintingDomain(true);
}

void HXLoginController::viewDidAppear(bool animated) {
  CustomViewController::viewDidAppear(animated);
  if (loggedIn_) {
    closeSelf();
    return;
  }
  loginField_->becomeFirstResponder();
}

void HXLoginController::btnChangeDomain_Touched() { HXServerController::pushFrom(*this); }

void HXLoginController::hideKeyboard() { view()->endEditing(true); }

void HXLoginController::login() {
  if (request_.running()) return;
  if (loginField_->text().empty()) {
    loginField_->becomeFirstResponder();
    return;
  }
  if (passwordField_->text().empty()) {
    passwordField_->becomeFirstResponder();
    return;
  }
  auto provider = globals().inetProvider;
  if (!provider || !request_.begin(*this)) return;
  loginField_->resignFirstResponder();
  passwordField_->resignFirstResponder();
  OnlineForm::setNetworkActivity(true);
  provider->startLogin(std::static_pointer_cast<HXLoginController>(shared()), loginField_->text(),
                       passwordField_->text());
}

bool HXLoginController::textFieldShouldReturn(ui::TextField&) {
  login();
  return true;
}

void HXLoginController::inetProvider_LoginFinished() {
  OnlineForm::setNetworkActivity(false);
  // The session has started whichever screen the user is on by now; the
  // form closes now, or once the user comes back to it.
  if (!request_.end(*this)) return;
  loggedIn_ = true;
  closeSelf();
}

void HXLoginController::inetProvider_Error(const std::string& message) {
  OnlineForm::setNetworkActivity(false);
  if (!request_.end(*this)) return;
  Utils::alertError(message);
  loginField_->becomeFirstResponder();
}

}  // namespace quorlane
