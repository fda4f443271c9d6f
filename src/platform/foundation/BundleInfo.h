#pragma once
// The program's own description: the text values of the bundle's
// "Info.plist" (title, version, build). The file is read once, on the first
// question; a missing or unreadable file answers nothing for every key.

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace quorlane {

class BundleInfo {
 public:
  static constexpr const char* kFileName = "Info.plist";

  static BundleInfo& shared();

  // The text stored under `key`; none when the key is missing or holds no text.
  std::optional<std::string> objectForInfoDictionaryKey(const std::string& key);
  // The text of `key`, or empty.
  std::string stringForKey(const std::string& key) { return objectForInfoDictionaryKey(key).value_or(""); }

  // Reads `file` in place of the bundle's own (tests); answers an error text.
  std::optional<std::string> load(const std::filesystem::path& file);
  // Forgets what was read; the next question reads the bundle's file again.
  void reset();

 private:
  std::optional<std::string> loadLocked(const std::filesystem::path& file);

  std::mutex mutex_;
  bool loaded_ = false;
  std::map<std::string, std::string> values_;
};

}  // namespace quorlane
