/*
 * Keeps preferences in a ValueDict under one mutex, filled from the JSON file by loadLocked on the
 * first read or write and written back whole by synchronize. toJson and fromJson admit only texts,
 * integers, reals and booleans, so every stored value converts back. Registered defaults sit in a
 * second map that lookups fall back to and that is never loaded or saved.
 */
#include "platform/foundation/UserDefaults.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/archive/ArchiveFile.h"

namespace quorlane {

namespace {

// Answers none for null, dates, data, arrays and dictionaries; setObject uses this as its test, so
// synchronize can dereference it for every stored value.
std::optional<nlohmann::json> toJson(const Value& value) {
  if (auto* text = value.string()) return nlohmann::json(*text);
  if (value.is<bool>()) return nlohmann::json(*value.boolean());
  if (value.is<int64_t>()) return nlohmann::json(*value.integer());
  if (value.is<double>()) return nlohmann::json(*value.real());
  return std::nullopt;
}

std::optional<Value> fromJson(const nlohmann::json& json) {
  if (json.is_string()) return Value(json.get<std::string>());
  if (json.is_boolean()) return Value(json.get<bool>());
  // Integers are tested before the general number case, so 3 stays int64_t while 3.5 becomes
  // double; nulls, arrays and nested objects in the file are skipped.
  if (json.is_number_integer()) return Value(json.get<int64_t>());
  if (json.is_number()) return Value(json.get<double>());
  return std::nullopt;
}

}  // namespace

UserDefaults& UserDefaults::standardUserDefaults() {
  // Allocated and never deleted, so it outlives other static objects.
  static auto* defaults = new UserDefaults();
  return *defaults;
}

std::filesystem::path UserDefaults::file() { return Paths::documents() / kFileName; }

void UserDefaults::loadLocked() {
  if (loaded_) return;
  // Set before reading so a missing or broken file is tried once per run (or per reset), not on
  // every call.
  loaded_ = true;
  std::string error;
  auto bytes = ArchiveFile::read(file(), &error);
  if (!bytes) {
    if (error.empty()) return;  // none yet
    // Kept whole for the user: the next synchronize would replace it.
    auto aside = ArchiveFile::moveAside(file());
    QLOG_ERROR("user defaults: {} could not be read ({}); moved to {}", file().string(), error,
               aside ? aside->string() : std::string("nowhere"));
    return;
  }
  auto json = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
  if (json.is_discarded() || !json.is_object()) {
    auto aside = ArchiveFile::moveAside(file());
    QLOG_ERROR("user defaults: {} is no JSON object; moved to {}", file().string(),
               aside ? aside->string() : std::string("nowhere"));
    return;
  }
  for (auto& [key, item] : json.items()) {
    if (auto value = fromJson(item)) stored_[key] = *value;
  }
}

Value UserDefaults::objectForKey(const std::string& key) {
  std::lock_guard lock(mutex_);
  loadLocked();
  if (auto found = stored_.find(key); found != stored_.end()) return found->second;
  if (auto found = registered_.find(key); found != registered_.end()) return found->second;
  return Value();
}

// Through Value::boolean, integer 0 is false and other integers true; a text, a real or a missing
// key gives false.
bool UserDefaults::boolForKey(const std::string& key) { return objectForKey(key).boolean().value_or(false); }

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) {
  Value value = objectForKey(key);
  if (auto* text = value.string()) return *text;
  return std::nullopt;
}

void UserDefaults::setObject(const Value& value, const std::string& key) {
  if (!toJson(value)) {
    QLOG_ERROR("user defaults: {} cannot be stored under {}", value.description(), key);
    return;
  }
  std::lock_guard lock(mutex_);
  loadLocked();
  stored_[key] = value;
}

void UserDefaults::removeObjectForKey(const std::string& key) {
  std::lock_guard lock(mutex_);
  loadLocked();
  stored_.erase(key);
}

void UserDefaults::registerDefaults(const ValueDict& defaults) {
  std::lock_guard lock(mutex_);
  for (const auto& [key, value] : defaults) registered_[key] = value;
}

bool UserDefaults::synchronize(std::string* error) {
  std::lock_guard lock(mutex_);
  // Loading first keeps keys that are in the file but were never touched this run; without it the
  // write would drop them.
  loadLocked();
  nlohmann::json json = nlohmann::json::object();
  for (const auto& [key, value] : stored_) json[key] = *toJson(value);
  std::string text = json.dump(2);
  if (auto problem = ArchiveFile::writeAtomically(file(), Bytes(text.begin(), text.end()))) {
    QLOG_ERROR("user defaults not saved: {}", *problem);
    if (error) *error = *problem;
    return false;
  }
  return true;
}

void UserDefaults::reset() {
  std::lock_guard lock(mutex_);
  loaded_ = false;
  stored_.clear();
  registered_.clear();
}

}  // namespace quorlane
