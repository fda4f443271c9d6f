#pragma once
// Told by an item operation, on the queue's thread, that it failed.

#include "extension/ExtensionError.h"

namespace quorlane {

class ProviderOperationDelegate {
 public:
  virtual ~ProviderOperationDelegate() = default;
  virtual void providerOperationDidFaileWithError(const ExtensionError& error) = 0;
};

}  // namespace quorlane
