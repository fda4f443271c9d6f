#pragma once
// An alert or action sheet with actions and, for alerts, text fields.
// Presenting it from any controller shows it in the alert overlay; the
// action's handler runs after the alert has closed.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/AlertAction.h"
#include "platform/ui/ViewController.h"

namespace quorlane::ui {

class TextField;

class AlertController : public ViewController {
 public:
  AlertController(std::optional<std::string> title, std::optional<std::string> message, AlertControllerStyle style);
  static std::shared_ptr<AlertController> alertControllerWithTitle(std::optional<std::string> title,
                                                                   std::optional<std::string> message,
                                                                   AlertControllerStyle style);

  std::string title() const override { return title_.value_or(""); }
  const std::optional<std::string>& message() const { return message_; }
  AlertControllerStyle preferredStyle() const { return style_; }
  void addAction(std::shared_ptr<AlertAction> action);
  const std::vector<std::shared_ptr<AlertAction>>& actions() const { return actions_; }
  void addTextFieldWithConfigurationHandler(const std::function<void(TextField&)>& configure = {});
  const std::vector<std::shared_ptr<TextField>>& textFields() const { return textFields_; }
  // For action sheets on a tablet: where the sheet points (window points).
  void setSourceRect(const Rect& rect) { sourceRect_ = rect; }

  // Shows it in the overlay (called by presentViewController).
  void show(std::function<void()> completion);
  // Closes it without an action.
  void dismissAlert();
  bool isShown() const { return alertId_ != 0; }

 private:
  std::optional<std::string> title_;
  std::optional<std::string> message_;
  AlertControllerStyle style_;
  std::vector<std::shared_ptr<AlertAction>> actions_;
  std::vector<std::shared_ptr<TextField>> textFields_;
  std::optional<Rect> sourceRect_;
  uint64_t alertId_ = 0;
};

}  // namespace quorlane::ui
