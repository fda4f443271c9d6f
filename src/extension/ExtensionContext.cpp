#include "extension/ExtensionContext.h"

namespace quorlane {

void ExtensionContext::completeRequestReturningItems() { finish(Outcome::Completed); }

void ExtensionContext::cancelRequest() { finish(Outcome::Cancelled); }

std::optional<ExtensionContext::Outcome> ExtensionContext::outcome() const {
  std::lock_guard lock(mutex_);
  return outcome_;
}

void ExtensionContext::finish(Outcome outcome) {
  {
    std::lock_guard lock(mutex_);
    if (outcome_) return;
    outcome_ = outcome;
  }
  if (handler_) handler_(outcome);
}

}  // namespace quorlane
