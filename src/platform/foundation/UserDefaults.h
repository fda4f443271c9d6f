#pragma once
// Small per-user preferences apart from the settings archive: values stored
// under a key and kept across runs, and registered defaults that answer for
// keys without a stored value and are never written. Stored values are
// texts, numbers and booleans, kept as one JSON object in Documents; a file
// that cannot be read is moved aside and the preferences start empty.
// Safe from any thread.

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace quorlane {

class UserDefaults {
 public:
  static constexpr const char* kFileName = "UserDefaults.json";

  static UserDefaults& standardUserDefaults();

  // The stored value, else the registered default, else null.
  Value objectForKey(const std::string& key);
  bool boolForKey(const std::string& key);
  std::optional<std::string> stringForKey(const std::string& key);
  // A value of another kind (data, dates, collections) is refused with a log line.
  void setObject(const Value& value, const std::string& key);
  void setBool(bool value, const std::string& key) { setObject(Value(value), key); }
  void removeObjectForKey(const std::string& key);
  // Adds defaults for keys; later registrations replace earlier ones.
  void registerDefaults(const ValueDict& defaults);
  // Writes the stored values now; answers false when the file could not be
  // written, and why in `error` when given.
  bool synchronize(std::string* error = nullptr);

  // Forgets everything in memory, registered defaults included; the next
  // question reads the file again (tests that simulate a new run).
  void reset();

 private:
  UserDefaults() = default;
  void loadLocked();
  static std::filesystem::path file();

  std::mutex mutex_;
  bool loaded_ = false;
  ValueDict stored_;
  ValueDict registered_;
};

}  // namespace quorlane
