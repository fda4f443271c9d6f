#pragma once
// Where Utils::alert shows its alerts. The UI toolkit installs one; until it
// does, alerts are only logged.

#include <string>

namespace quorlane {

class AlertDisplay {
 public:
  virtual ~AlertDisplay() = default;
  // An alert with the title, the message and one button that only closes it.
  // Called on the main thread.
  virtual void showAlert(const std::string& title, const std::string& message, const std::string& buttonTitle) = 0;
};

}  // namespace quorlane
