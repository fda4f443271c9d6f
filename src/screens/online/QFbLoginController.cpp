#include "screens/online/QFbLoginController.h"

#include "connectivity/online/InetProvider.h"
#include "core/Globals.h"
#include "core/util/Utils.h"
#include "platform/foundation/Localization.h"
#include "screens/controls/AlphaButton.h"
#include "screens/controls/RoundRectButton.h"
#include "screens/online/OnlineForm.h"
#include "screens/views/CustomShapedTextField.h"
#include "screens/views/Palette.h"

namespace quorlane {

void QFbLoginController::viewDidLoad() {
  CustomViewController::viewDidLoad();
  setTitle(localized("printers.remote.login.title"));
  view()->setBackgroundColor(Palette::background());
  double m = OnlineForm::margin();
  double width = view()->width() - 2 * m;
  auto self = std::static_pointer_cast<QFbLoginController>(shared());

  loginField_ = OnlineForm::makeField({m, 20, width, OnlineForm::kFieldHeight}, "Access Code", ui::KeyboardType::URL,
                                      self);
  view()->addSubview(loginField_);
  serverField_ = OnlineForm::makeField({m, loginField_->frame().maxY() + 10, width, OnlineForm::kFieldHeight},
                                       localized("printers.remote.server.title"), ui::KeyboardType::Default, self);
  serverField_->setText(OnlineForm::printingDomain());
  serverField_->setHidden(true);
  view()->addSubview(serverField_);

  std::weak_ptr<QFbLoginController> weak = self;
  double y = loginField_->frame().maxY() + 20;
  btnServer_ = ui::make<AlphaButton>(ui::Rect{m, y, 80, OnlineForm::kFieldHeight});
  btnServer_->setAutoresizingMask(ui::autoresizing::FlexibleRightMargin | ui::autoresizing::FlexibleBottomMargin);
  btnServer_->setTitle(localized("printers.remote.server.title"), ui::controlstate::Normal);
  btnServer_->addTarget(
      [weak](ui::Control&) {
        if (auto screen = weak.lock()) screen->btnServer_Touched();
      },
      ui::controlevent::TouchUpInside);
  view()->addSubview(btnServer_);
  btnAction_ = OnlineForm::addActionButton(*view(), y, localized("printers.remote.login.action"), [weak] {
    if (auto screen = weak.lock()) screen->btnAction_Touched();
  });
}

void QFbLoginController::viewDidAppear(bool animated) {
  CustomViewController::viewDidAppear(animated);
  loginField_->becomeFirstResponder();
}

void QFbLoginController::btnServer_Touched() {
  if (!serverField_->isHidden()) return;
  btnServer_->setHidden(true);
  serverField_->setHidden(false);
  ui::Rect frame = btnAction_->frame();
  btnAction_->setFrame({frame.x(), frame.y() + serverField_->height() + 10, frame.width(), frame.height()});
}

void QFbLoginController::login() {
  std::string code = loginField_->text();
  if (code.empty() || request_.running()) return;
  auto provider = globals().inetProvider;
  if (!provider) return;
  if (!serverField_->isHidden()) {
    std::string host = serverField_->text();
    // Stored before the request, the domain outlives a failed login: a
    // broken one would send every later request astray.
    if (!OnlineForm::isPrintingDomain(host)) {
      Utils::alertError(localized("printers.remote.server.invalid"));
      serverField_->becomeFirstResponder();
      return;
    }
    OnlineForm::setPrintingDomain(host);
  }
  if (!request_.begin(*this)) return;
  loginField_->resignFirstResponder();
  serverField_->resignFirstResponder();
  OnlineForm::setNetworkActivity(true);
  provider->startLoginWithAccessCode(std::static_pointer_cast<QFbLoginController>(shared()), code);
}

bool QFbLoginController::textFieldShouldReturn(ui::TextField& field) {
  if (&field == loginField_.get() && !serverField_->isHidden()) {
    serverField_->becomeFirstResponder();
  } else {
    login();
  }
  return true;
}

void QFbLoginController::inetProvider_LoginFinished() {
  OnlineForm::setNetworkActivity(false);
  if (!request_.end(*this)) return;
  if (auto receiver = delegate_.lock()) receiver->loginController_Done();
}

void QFbLoginController::inetProvider_Error(const std::string& message) {
  OnlineForm::setNetworkActivity(false);
  if (!request_.end(*this)) return;
  Utils::alertError(message);
  loginField_->becomeFirstResponder();
}

}  // namespace quorlane
