#pragma once
// Stores shared text as a UTF-8 ".txt" file named after its beginning.

#include "extension/ProviderOperation.h"

namespace quorlane {

class TextOperation : public ProviderOperation {
 public:
  void main() override;
};

}  // namespace quorlane
