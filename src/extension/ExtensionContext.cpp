/*
 * Records how the request ends, once: the first of complete, cancel or fail wins, and later calls
 * do nothing. The handler runs outside the lock, so it may call outcome() or failure().
 */
#include "extension/ExtensionContext.h"

namespace quorlane {

void ExtensionContext::completeRequestReturningItems() { finish(Outcome::Completed); }

void ExtensionContext::cancelRequest() { finish(Outcome::Cancelled); }

void ExtensionContext::failRequest(std::string failure) { finish(Outcome::Cancelled, std::move(failure)); }

std::string ExtensionContext::failure() const {
  std::lock_guard lock(mutex_);
  return failure_;
}

std::optional<ExtensionContext::Outcome> ExtensionContext::outcome() const {
  std::lock_guard lock(mutex_);
  return outcome_;
}

void ExtensionContext::finish(Outcome outcome, std::string failure) {
  {
    std::lock_guard lock(mutex_);
    if (outcome_) return;
    outcome_ = outcome;
    failure_ = std::move(failure);
  }
  if (handler_) handler_(outcome);
}

}  // namespace quorlane
