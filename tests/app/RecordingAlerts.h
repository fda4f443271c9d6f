#pragma once
// An alert display that keeps the messages instead of showing them.

#include <string>
#include <vector>

#include "core/util/AlertDisplay.h"

namespace quorlane::test {

struct RecordingAlerts : AlertDisplay {
  void showAlert(const std::string&, const std::string& message, const std::string&) override {
    messages.push_back(message);
  }
  std::vector<std::string> messages;
};

}  // namespace quorlane::test
