#pragma once
// User-visible texts by key ("options.printer-offline") from the string tables
// in resources/strings/en/ (one file per area). A key the tables lack answers
// the key itself.

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace quorlane {

class Localization {
 public:
  static Localization& shared();

  std::string text(const std::string& key);
  // Loads the table now; answers an error text when it is missing or unreadable.
  std::optional<std::string> load();
  // Forgets the loaded table (tests that switch resource folders).
  void reset();

 private:
  std::mutex mutex_;
  bool loaded_ = false;
  std::optional<std::string> error_;
  std::map<std::string, std::string> texts_;
  std::optional<std::string> loadLocked();
};

// Shorthand for Localization::shared().text(key).
std::string localized(const std::string& key);

}  // namespace quorlane
