#include "screens/online/HXUserDetailsController.h"

#include "connectivity/online/HXPerson.h"
#include "connectivity/online/HXUserProfile.h"
#include "connectivity/online/InetProvider.h"
#include "core/Globals.h"
#include "core/util/Utils.h"
#include "core/util/XmlElement.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Application.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "screens/containers/DeviceTraits.h"
#include "screens/controls/RoundRectButton.h"
#include "screens/online/OnlineForm.h"
#include "screens/views/CustomShapedTextField.h"

namespace quorlane {

namespace {
constexpr double kTitleWidth = 70;

std::shared_ptr<HXPerson> person() {
  auto& profile = globals().userProfile;
  return profile ? profile->person() : nullptr;
}
}  // namespace

std::shared_ptr<ui::View> HXUserDetailsController::addLabel(const ui::Rect& frame, const std::string& text) {
  auto label = ui::make<ui::Label>(frame);
  label->setFont(ui::Font::systemFontOfSize(15));
  label->setTextColor(ui::Color::grayColor());
  label->setBackgroundColor(ui::Color::clearColor());
  label->setText(text);
  scrollView_->addSubview(label);
  return label;
}

void HXUserDetailsController::viewDidLoad() {
  CustomViewController::viewDidLoad();
  setTitle(localized("printers.remote.user.title"));
  scrollView_ = ui::make<ui::ScrollView>(view()->bounds());
  scrollView_->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleHeight);
  scrollView_->setContentHeight(kContentHeight);
  view()->addSubview(scrollView_);

  double m = OnlineForm::margin();
  double valueX = m + kTitleWidth + 10;
  double valueWidth = view()->width() - valueX - m;
  auto stretching = ui::autoresizing::FlexibleWidth;
  auto person = quorlane::person();
  addLabel({m, 15, kTitleWidth, 30}, localized("printers.remote.user.userid"))->setAutoresizingMask(stretching);
  addLabel({valueX, 15, valueWidth, 30}, person ? person->login().value_or("") : "")->setAutoresizingMask(stretching);

  auto self = std::static_pointer_cast<HXUserDetailsController>(shared());
  addLabel({m, 55, kTitleWidth, OnlineForm::kFieldHeight}, localized("printers.remote.user.name"));
  txtName_ = OnlineForm::makeField({valueX, 55, valueWidth, OnlineForm::kFieldHeight}, "", ui::KeyboardType::Default,
                                   self);
  txtName_->setText(person ? person->name().value_or("") : "");
  scrollView_->addSubview(txtName_);
  addLabel({m, 103, kTitleWidth, OnlineForm::kFieldHeight}, localized("printers.remote.user.email"));
  txtMail_ = OnlineForm::makeField({valueX, 103, valueWidth, OnlineForm::kFieldHeight}, "", ui::KeyboardType::Default,
                                   self);
  txtMail_->setText(person ? person->mail().value_or("") : "");
  scrollView_->addSubview(txtMail_);

  std::weak_ptr<HXUserDetailsController> weak = self;
  btnAction_ = OnlineForm::addActionButton(*scrollView_, 161, localized("button.save"), [weak] {
    if (auto screen = weak.lock()) screen->btnAction_Touched();
  });

  if (DeviceTraits::isTablet()) return;
  auto& center = NotificationCenter::defaultCenter();
  keyboardShownObserver_ =
      center.addObserver(ui::Application::KeyboardWillShowNotification, nullptr, [weak](const Notification&) {
        if (auto screen = weak.lock()) screen->keyboardWasShown();
      });
  keyboardHiddenObserver_ =
      center.addObserver(ui::Application::KeyboardWillHideNotification, nullptr, [weak](const Notification&) {
        if (auto screen = weak.lock()) screen->keyboardWillBeHidden();
      });
}

void HXUserDetailsController::viewDidAppear(bool animated) {
  CustomViewController::viewDidAppear(animated);
  presenting_ = true;
}

void HXUserDetailsController::viewDidDisappear(bool animated) {
  CustomViewController::viewDidDisappear(animated);
  presenting_ = false;
}

void HXUserDetailsController::keyboardWasShown() {
  auto& window = ui::Application::shared().window();
  if (!window) return;
  double top = scrollView_->convertPointToView({0, 0}, nullptr).y;
  ui::Rect frame = scrollView_->frame();
  scrollView_->setFrame({frame.x(), frame.y(), frame.width(),
                         window->height() - ui::Application::kKeyboardHeight - top});
}

void HXUserDetailsController::keyboardWillBeHidden() {
  ui::Rect frame = scrollView_->frame();
  scrollView_->setFrame({frame.x(), frame.y(), frame.width(), view()->height()});
}

bool HXUserDetailsController::textFieldShouldReturn(ui::TextField& field) {
  if (&field == txtName_.get()) txtMail_->becomeFirstResponder();
  return true;
}

void HXUserDetailsController::save() {
  txtName_->resignFirstResponder();
  txtMail_->resignFirstResponder();
  auto provider = globals().inetProvider;
  auto person = quorlane::person();
  if (!provider || !person || !request_.begin(*this)) return;
  person_ = person;
  auto user = std::make_shared<XmlElement>("user");
  user->appendElement("login", person->login().value_or(""));
  user->appendElement("mail", txtMail_->text());
  user->appendElement("name", txtName_->text());
  OnlineForm::setNetworkActivity(true);
  provider->startUpdateProfile(std::static_pointer_cast<HXUserDetailsController>(shared()), user);
}

void HXUserDetailsController::inetProvider_UpdateProfileFinished() {
  OnlineForm::setNetworkActivity(false);
  bool shown = request_.end(*this);
  // The person saved, unless the session ended meanwhile: a later person
  // keeps what the service told of them.
  if (auto person = quorlane::person(); person && person == person_) {
    person->setName(txtName_->text());
    person->setMail(txtMail_->text());
  }
  person_.reset();
  if (shown && presenting_) closeSelf();
}

void HXUserDetailsController::inetProvider_Error(const std::string& message) {
  OnlineForm::setNetworkActivity(false);
  person_.reset();
  if (request_.end(*this)) Utils::alertError(message);
}

}  // namespace quorlane
