#include "screens/printers/SMBAlertView.h"

#include "platform/foundation/Localization.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/TextField.h"

namespace quorlane {

SMBAlertView::SMBAlertView(uint64_t type, std::string title, std::string message)
    : title_(std::move(title)), message_(std::move(message)), alertType_(type) {}

std::shared_ptr<SMBAlertView> SMBAlertView::initAlertWithTitle(std::string title, std::string message) {
  auto alert = std::shared_ptr<SMBAlertView>(new SMBAlertView(kPlain, std::move(title), std::move(message)));
  alert->setupAlertForType(alert->alertType_);
  return alert;
}

std::shared_ptr<SMBAlertView> SMBAlertView::initLoginAlertWithTitle(std::string title, std::string message,
                                                                    LoginBlock loginAction, CancelBlock cancelAction) {
  auto alert = std::shared_ptr<SMBAlertView>(new SMBAlertView(kLogin, std::move(title), std::move(message)));
  alert->loginBlock_ = std::move(loginAction);
  alert->cancelBlock_ = std::move(cancelAction);
  alert->setupAlertForType(alert->alertType_);
  return alert;
}

std::shared_ptr<SMBAlertView> SMBAlertView::initFieldAlertWithTitle(std::string title, std::string message,
                                                                    std::string text, std::string placeholder,
                                                                    FieldBlock submitAction) {
  auto alert = std::shared_ptr<SMBAlertView>(new SMBAlertView(kField, std::move(title), std::move(message)));
  alert->placeholder_ = std::move(placeholder);
  alert->text_ = std::move(text);
  alert->fieldBlock_ = std::move(submitAction);
  alert->setupAlertForType(alert->alertType_);
  return alert;
}

void SMBAlertView::setupAlertForType(uint64_t type) {
  if (type == kLogin) setupLoginAlert();
  if (type == kField) setupFieldAlert();
}

void SMBAlertView::setupLoginAlert() {
  alertCtr_ = ui::AlertController::alertControllerWithTitle(title_, message_, ui::AlertControllerStyle::Alert);
  alertCtr_->addTextFieldWithConfigurationHandler(
      [](ui::TextField& field) { field.setPlaceholder(localized("printers.windows-login.username")); });
  alertCtr_->addTextFieldWithConfigurationHandler([](ui::TextField& field) {
    field.setPlaceholder(localized("printers.windows-login.password"));
    field.setSecureTextEntry(true);
  });
  std::weak_ptr<SMBAlertView> weak = weak_from_this();
  alertCtr_->addAction(ui::AlertAction::actionWithTitle(localized("button.cancel"), ui::AlertActionStyle::Cancel,
                                                        [weak](ui::AlertAction&) {
                                                          auto self = weak.lock();
                                                          if (!self) return;
                                                          if (self->cancelBlock_) self->cancelBlock_();
                                                          self->answered();
                                                        }));
  alertCtr_->addAction(ui::AlertAction::actionWithTitle(
      localized("printers.windows-login.action"), ui::AlertActionStyle::Default, [weak](ui::AlertAction&) {
        auto self = weak.lock();
        if (!self) return;
        const auto& fields = self->alertCtr_->textFields();
        if (self->loginBlock_) self->loginBlock_(fields[0]->text(), fields[1]->text());
        self->answered();
      }));
  strongSelfReference_ = shared_from_this();
}

void SMBAlertView::setupFieldAlert() {
  alertCtr_ = ui::AlertController::alertControllerWithTitle(title_, message_, ui::AlertControllerStyle::Alert);
  std::weak_ptr<SMBAlertView> weak = weak_from_this();
  alertCtr_->addTextFieldWithConfigurationHandler([weak](ui::TextField& field) {
    if (auto self = weak.lock()) {
      field.setText(self->text_);
      field.setPlaceholder(self->placeholder_);
    }
  });
  alertCtr_->addAction(ui::AlertAction::actionWithTitle(
      localized("button.save"), ui::AlertActionStyle::Default, [weak](ui::AlertAction&) {
        auto self = weak.lock();
        if (!self) return;
        if (self->fieldBlock_) self->fieldBlock_(self->alertCtr_->textFields()[0]->text());
        self->answered();
      }));
  alertCtr_->addAction(ui::AlertAction::actionWithTitle(localized("button.cancel"), ui::AlertActionStyle::Cancel,
                                                        [weak](ui::AlertAction&) {
                                                          if (auto self = weak.lock()) self->answered();
                                                        }));
  strongSelfReference_ = shared_from_this();
}

void SMBAlertView::showAlertInViewController(const std::shared_ptr<ui::ViewController>& controller) {
  // The pending presentation keeps both alive until it runs.
  dispatch::main([self = shared_from_this(), controller] {
    if (self->alertCtr_ && controller) controller->presentViewController(self->alertCtr_, true, nullptr);
  });
}

}  // namespace quorlane
