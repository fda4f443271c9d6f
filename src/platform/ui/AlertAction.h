/*
 * Holds an alert button's title, style, enabled flag and optional handler. AlertController copies
 * the title and style into the alert model, and after the alert closes it calls perform() on the
 * action at the pressed index.
 */
#pragma once
// A button of an alert controller and what it does when pressed.

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Types.h"

namespace quorlane::ui {

class AlertAction {
 public:
  using Handler = std::function<void(AlertAction&)>;
  AlertAction(std::string title, AlertActionStyle style, Handler handler)
      : title_(std::move(title)), style_(style), handler_(std::move(handler)) {}
  // Returns a shared_ptr because AlertController stores its actions as shared_ptr.
  static std::shared_ptr<AlertAction> actionWithTitle(std::string title, AlertActionStyle style, Handler handler = {}) {
    return std::make_shared<AlertAction>(std::move(title), style, std::move(handler));
  }

  const std::string& title() const { return title_; }
  AlertActionStyle style() const { return style_; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  // Passes the action itself to the handler; an empty handler makes this a no-op.
  void perform() {
    if (handler_) handler_(*this);
  }

 private:
  std::string title_;
  AlertActionStyle style_;
  Handler handler_;
  bool enabled_ = true;
};

}  // namespace quorlane::ui
