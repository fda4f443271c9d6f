/*
 * Builds the delegate-style alert on top of AlertPresenter. show() turns the button titles into an
 * AlertModel, giving the cancel index the Cancel style, and the dismissal callback reports back to
 * a weakly held delegate. alertId_ is nonzero while the presenter holds the alert.
 * dismissingByProgram_ tells the callback whether the close came from
 * dismissWithClickedButtonIndex.
 */
#include "platform/ui/AlertView.h"

#include "platform/foundation/Log.h"
#include "platform/ui/AlertPresenter.h"

namespace quorlane::ui {

AlertView::AlertView(std::optional<std::string> title, std::optional<std::string> message,
                     std::weak_ptr<AlertViewDelegate> delegate, std::optional<std::string> cancelButtonTitle,
                     std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), message_(std::move(message)), delegate_(std::move(delegate)) {
  // The cancel title takes index 0; the other titles follow in order.
  if (cancelButtonTitle) {
    cancelIndex_ = 0;
    buttons_.push_back(std::move(*cancelButtonTitle));
  }
  for (auto& b : otherButtonTitles) buttons_.push_back(std::move(b));
}

void AlertView::setMessage(std::optional<std::string> message) {
  message_ = std::move(message);
  // The presenter stores the new text and redraws only if this alert is in front.
  if (alertId_) AlertPresenter::shared().setMessage(alertId_, message_);
}

int AlertView::addButtonWithTitle(std::string title) {
  buttons_.push_back(std::move(title));
  // Returns the new button's index. With a cancel button and one other, the next button added gets
  // index 2.
  return int(buttons_.size()) - 1;
}

std::string AlertView::buttonTitleAtIndex(int index) const {
  // An out-of-range index gives an empty string.
  return index >= 0 && index < numberOfButtons() ? buttons_[size_t(index)] : std::string();
}

void AlertView::show() {
  if (alertId_) {
    QLOG_WARN("alert \"{}\" is already shown", title_.value_or(""));
    return;
  }
  AlertModel model;
  model.title = title_;
  model.message = message_;
  for (size_t i = 0; i < buttons_.size(); ++i) {
    model.buttons.push_back({buttons_[i], int(i) == cancelIndex_ ? AlertActionStyle::Cancel : AlertActionStyle::Default});
  }
  // The presenter keeps the alert alive while it is up, as the platform does.
  auto self = shared_from_this();
  // The delegate is held weakly; if it is gone, nothing is reported.
  model.onDismiss = [self](int index) {
    self->alertId_ = 0;
    auto delegate = self->delegate_.lock();
    if (!delegate) return;
    // A program dismissal or index -1 skips the click report; didDismiss always follows.
    if (!self->dismissingByProgram_ && index >= 0) delegate->alertView_clickedButtonAtIndex(*self, index);
    delegate->alertView_didDismissWithButtonIndex(*self, index);
  };
  alertId_ = AlertPresenter::shared().present(std::move(model));
}

void AlertView::dismissWithClickedButtonIndex(int index, bool) {
  if (!alertId_) {
    QLOG_WARN("alert \"{}\" is not shown; nothing to dismiss", title_.value_or(""));
    return;
  }
  // The presenter runs onDismiss inside dismiss(), so the flag is set for exactly that call.
  dismissingByProgram_ = true;
  AlertPresenter::shared().dismiss(alertId_, index);
  dismissingByProgram_ = false;
}

}  // namespace quorlane::ui
