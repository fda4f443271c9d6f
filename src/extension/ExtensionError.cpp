/*
 * Builds the errors shown to the user, all with the same domain and code −1, so only the text
 * tells them apart.
 */
#include "extension/ExtensionError.h"

#include "platform/foundation/Localization.h"

namespace quorlane {

ExtensionError ExtensionError::couldNotSaveFile() { return {kDomain, -1, localized("extension.could-not-save")}; }

ExtensionError ExtensionError::couldNotSaveFile(const std::string& name, std::string reason) {
  // "disk full" becomes "disk full."
  if (!reason.ends_with('.')) reason += '.';
  std::string text = localized("extension.could-not-save-named");
  if (size_t at = text.find("%@"); at != std::string::npos) {
    text.replace(at, 2, name);
    // The second "%@" is searched for after the inserted name, so a "%@" inside the name is not
    // replaced. Text without placeholders stays as it is.
    if (size_t second = text.find("%@", at + name.size()); second != std::string::npos) text.replace(second, 2, reason);
  }
  return {kDomain, -1, std::move(text)};
}

ExtensionError ExtensionError::couldNotStore(const std::string& name, const std::string& fileError) {
  // "open x: Permission denied" leaves "Permission denied"; text without ": " is used whole.
  const size_t colon = fileError.rfind(": ");
  return couldNotSaveFile(name, colon == std::string::npos ? fileError : fileError.substr(colon + 2));
}

ExtensionError ExtensionError::withDescription(std::string description) {
  return {kDomain, -1, std::move(description)};
}

}  // namespace quorlane
