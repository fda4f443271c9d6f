#pragma once
// The failure an item operation hands to its delegate: a domain, a code and
// the text the user sees in the "Error" alert.

#include <string>

namespace quorlane {

struct ExtensionError {
  static constexpr const char* kDomain = "com.kestrune.qfpext";

  std::string domain = kDomain;
  int code = -1;
  std::string localizedDescription;

  // The extension's own failure to store what was shared.
  static ExtensionError couldNotSaveFile();
  // "Could not save file NAME: reason."
  static ExtensionError couldNotSaveFile(const std::string& name, std::string reason);
  // The same for a failed read or write: of the file layer's text only the
  // system's reason at its end is shown, never the hidden names it works with.
  static ExtensionError couldNotStore(const std::string& name, const std::string& fileError);
  // A failure reported by a lower layer, with its own text.
  static ExtensionError withDescription(std::string description);
};

}  // namespace quorlane
