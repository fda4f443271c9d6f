#pragma once
// Keeps the failures item operations report, from whichever thread.

#include <mutex>
#include <string>
#include <vector>

#include "extension/ProviderOperationDelegate.h"

namespace quorlane::test {

class RecordingDelegate : public ProviderOperationDelegate {
 public:
  void providerOperationDidFaileWithError(const ExtensionError& error) override {
    std::lock_guard lock(mutex);
    errors.push_back(error.localizedDescription);
  }
  std::mutex mutex;
  std::vector<std::string> errors;
};

}  // namespace quorlane::test
