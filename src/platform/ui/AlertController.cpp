/*
 * Turns a controller's title, message, style, anchor rectangle, text fields and action titles into
 * an AlertModel and queues it with the shared AlertPresenter. The model's dismissal callback maps
 * the pressed index back to an action. A nonzero alertId_ marks the controller as shown, and the
 * callback clears it again.
 */
#include "platform/ui/AlertController.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/AlertPresenter.h"
#include "platform/ui/TextField.h"

namespace quorlane::ui {

AlertController::AlertController(std::optional<std::string> title, std::optional<std::string> message,
                                 AlertControllerStyle style)
    : title_(std::move(title)), message_(std::move(message)), style_(style) {}

std::shared_ptr<AlertController> AlertController::alertControllerWithTitle(std::optional<std::string> title,
                                                                           std::optional<std::string> message,
                                                                           AlertControllerStyle style) {
  return std::make_shared<AlertController>(std::move(title), std::move(message), style);
}

void AlertController::addAction(std::shared_ptr<AlertAction> action) {
  // Null actions are dropped, so button indices in the model line up with actions_.
  if (action) actions_.push_back(std::move(action));
}

void AlertController::addTextFieldWithConfigurationHandler(const std::function<void(TextField&)>& configure) {
  auto field = std::make_shared<TextField>();
  // The default font is set before the handler runs, so the handler can override it.
  field->setFont(Font::systemFontOfSize(13));
  if (configure) configure(*field);
  textFields_.push_back(std::move(field));
}

void AlertController::show(std::function<void()> completion) {
  // Already shown: no second alert is queued, but the completion still runs, at once.
  if (alertId_) {
    if (completion) completion();
    return;
  }
  AlertModel model;
  model.title = title_;
  model.message = message_;
  model.actionSheet = style_ == AlertControllerStyle::ActionSheet;
  model.anchor = sourceRect_;
  model.textFields = textFields_;
  for (auto& a : actions_) model.buttons.push_back({a->title(), a->style()});
  // The presenter keeps the controller alive until the alert closes.
  auto self = std::static_pointer_cast<AlertController>(shared_from_this());
  // Index -1 (from dismissAlert) or an out-of-range index performs no action. alertId_ is cleared
  // before the handler runs, so the handler can show the controller again.
  model.onDismiss = [self](int index) {
    self->alertId_ = 0;
    if (index >= 0 && index < int(self->actions_.size())) self->actions_[size_t(index)]->perform();
  };
  alertId_ = AlertPresenter::shared().present(std::move(model));
  // The completion is posted to the main loop and runs on a later turn, not inside show().
  if (completion) RunLoop::main().post(std::move(completion));
}

void AlertController::dismissAlert() {
  if (alertId_) AlertPresenter::shared().dismiss(alertId_, -1);
}

}  // namespace quorlane::ui
