#include "screens/online/HXNewUserController.h"

#include "connectivity/online/InetProvider.h"
#include "core/Globals.h"
#include "core/util/Utils.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/StackView.h"
#include "platform/ui/TextRange.h"
#include "screens/controls/RoundRectButton.h"
#include "screens/online/DomainButton.h"
#include "screens/online/HXServerController.h"
#include "screens/online/OnlineForm.h"
#include "screens/views/CustomShapedTextField.h"
#include "screens/views/KeyValueView.h"

namespace quorlane {

namespace {
constexpr size_t kMinimumPasswordLength = 6;

std::string trimmedName(const std::string& text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}
}  // namespace

void HXNewUserController::viewDidLoad() {
  CustomViewController::viewDidLoad();
  setTitle(localized("printers.remote.new-account.title"));
  OnlineForm::endEditingOnTap(view());
  margin_ = float(OnlineForm::margin());
  configureViewHierarchy();
}

void HXNewUserController::configureViewHierarchy() {
  auto stack = ui::make<ui::StackView>();
  stack->setAxis(ui::LayoutConstraintAxis::Vertical);
  stack->setSpacing(10);
  stack->setAlignment(ui::StackViewAlignment::Fill);
  for (const auto& item : {makeUserIdLabel(), makeNameView(), makeEmailView(), makePasswordView(), makeDomainView(),
                           makeActionButtonHolder()}) {
    stack->addArrangedSubview(item);
  }
  double m = margin_;
  stack->setFrame({m, 15, view()->width() - 2 * m, stack->intrinsicContentSize().height});
  stack->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleBottomMargin);
  view()->addSubview(stack);
}

std::shared_ptr<CustomShapedTextField> HXNewUserController::makeFieldWithType(ui::KeyboardType type,
                                                                              const std::string& placeholder) {
  return OnlineForm::makeField({}, placeholder, type, std::static_pointer_cast<HXNewUserController>(shared()));
}

std::shared_ptr<ui::View> HXNewUserController::makeUserIdLabel() {
  auto label = ui::make<ui::Label>(ui::Rect{0, 0, 0, 20});
  label->setFont(ui::Font::systemFontOfSize(15));
  label->setTextColor(ui::Color::grayColor());
  label->setBackgroundColor(ui::Color::clearColor());
  label->setText(localized("printers.remote.new-account.userid"));
  return label;
}

std::shared_ptr<ui::View> HXNewUserController::makeNameView() {
  nameField_ = makeFieldWithType(ui::KeyboardType::Default, "");
  nameField_->setAutocapitalization(true);
  return ui::make<KeyValueView>(localized("printers.remote.user.name"), nameField_);
}

std::shared_ptr<ui::View> HXNewUserController::makeEmailView() {
  emailField_ = makeFieldWithType(ui::KeyboardType::EmailAddress,
                                  localized("printers.remote.new-account.email-placeholder"));
  return ui::make<KeyValueView>(localized("printers.remote.new-account.email"), emailField_);
}

std::shared_ptr<ui::View> HXNewUserController::makePasswordView() {
  passwordField_ = makeFieldWithType(ui::KeyboardType::Default,
                                     localized("printers.remote.new-account.password-placeholder"));
  // Hidden as typed, like every password field.
  passwordField_->setSecureTextEntry(true);
  return ui::make<KeyValueView>(localized("printers.remote.new-account.password"), passwordField_);
}

std::shared_ptr<ui::View> HXNewUserController::makeDomainView() {
  btnChangeDomain_ = ui::make<DomainButton>();
  std::weak_ptr<HXNewUserController> weak = std::static_pointer_cast<HXNewUserController>(shared());
  btnChangeDomain_->addTarget(
      [weak](ui::Control&) {
        if (auto screen = weak.lock()) screen->btnChangeDomain_Touched();
      },
      ui::controlevent::TouchUpInside);
  return ui::make<KeyValueView>("", btnChangeDomain_, 43);
}

std::shared_ptr<ui::View> HXNewUserController::makeActionButtonHolder() {
  double width = view()->width() - 2 * double(margin_);
  auto holder = ui::make<ui::View>(ui::Rect{0, 0, width, OnlineForm::kFieldHeight});
  holder->setAutoresizingMask(ui::autoresizing::FlexibleWidth);
  std::weak_ptr<HXNewUserController> weak = std::static_pointer_cast<HXNewUserController>(shared());
  btnAction_ = ui::make<RoundRectButton>(
      ui::Rect{width - OnlineForm::kButtonWidth, 0, OnlineForm::kButtonWidth, OnlineForm::kFieldHeight});
  btnAction_->setAutoresizingMask(ui::autoresizing::FlexibleLeftMargin);
  btnAction_->setTitle(localized("printers.remote.new-account.action"), ui::controlstate::Normal);
  btnAction_->addTarget(
      [weak](ui::Control&) {
        if (auto screen = weak.lock()) screen->btnAction_Touched();
      },
      ui::controlevent::TouchDown);
  holder->addSubview(btnAction_);
  return holder;
}

void HXNewUserController::viewWillAppear(bool animated) {
  CustomViewController::viewWillAppear(animated);
  btnChangeDomain_->showPrintingDomain(false);
}

void HXNewUserController::viewDidAppear(bool animated) {
  CustomViewController::viewDidAppear(animated);
  nameField_->becomeFirstResponder();
}

void HXNewUserController::btnChangeDomain_Touched() { HXServerController::pushFrom(*this); }

void HXNewUserController::hideKeyboard() { view()->endEditing(true); }

void HXNewUserController::newUser() {
  if (request_.running()) return;
  std::string email = emailField_->text();
  std::string name = trimmedName(nameField_->text());
  std::string password = passwordField_->text();
  const char* problem = nullptr;
  if (ui::utf16Length(password) < kMinimumPasswordLength) {
    problem = "printers.remote.new-account.error.password";
  } else if (email.empty()) {
    problem = "printers.remote.new-account.error.empty-email";
  } else if (name.empty()) {
    problem = "printers.remote.new-account.error.empty-name";
  } else if (!Utils::validateEmail(email)) {
    problem = "printers.remote.new-account.error.wrong-email";
  }
  if (problem) {
    Utils::alertError(localized(problem));
    return;
  }
  auto provider = globals().inetProvider;
  if (!provider || !request_.begin(*this)) return;
  emailField_->resignFirstResponder();
  passwordField_->resignFirstResponder();
  OnlineForm::setNetworkActivity(true);
  provider->startUserRegister(std::static_pointer_cast<HXNewUserController>(shared()), name, email, password);
}

bool HXNewUserController::textFieldShouldReturn(ui::TextField&) {
  newUser();
  return true;
}

void HXNewUserController::inetProvider_LoginFinished() {
  OnlineForm::setNetworkActivity(false);
  // The new person is logged in whichever screen the user is on by now.
  if (request_.end(*this)) closeSelf();
}

void HXNewUserController::inetProvider_Error(const std::string& message) {
  OnlineForm::setNetworkActivity(false);
  if (!request_.end(*this)) return;
  Utils::alertError(message);
  emailField_->becomeFirstResponder();
}

}  // namespace quorlane
