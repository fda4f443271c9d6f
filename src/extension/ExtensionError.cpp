#include "extension/ExtensionError.h"

#include "platform/foundation/Localization.h"

namespace quorlane {

ExtensionError ExtensionError::couldNotSaveFile() { return {kDomain, -1, localized("extension.could-not-save")}; }

ExtensionError ExtensionError::withDescription(std::string description) {
  return {kDomain, -1, std::move(description)};
}

}  // namespace quorlane
