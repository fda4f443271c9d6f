#include "platform/foundation/Localization.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"

namespace quorlane {

Localization& Localization::shared() {
  static auto* instance = new Localization();
  return *instance;
}

std::optional<std::string> Localization::loadLocked() {
  if (loaded_) return error_;
  loaded_ = true;
  auto path = Paths::resource("strings/en.json");
  std::ifstream in(path);
  if (!in) {
    error_ = "string table " + path.string() + " is missing or unreadable";
  } else {
    auto json = nlohmann::json::parse(in, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
      error_ = "string table " + path.string() + " is not a JSON object";
    } else {
      for (auto& [key, value] : json.items()) {
        if (value.is_string()) texts_[key] = value.get<std::string>();
      }
    }
  }
  if (error_) QLOG_ERROR("{}", *error_);
  return error_;
}

std::optional<std::string> Localization::load() {
  std::lock_guard lock(mutex_);
  return loadLocked();
}

void Localization::reset() {
  std::lock_guard lock(mutex_);
  loaded_ = false;
  error_.reset();
  texts_.clear();
}

std::string Localization::text(const std::string& key) {
  std::lock_guard lock(mutex_);
  loadLocked();
  auto it = texts_.find(key);
  return it == texts_.end() ? key : it->second;
}

std::string localized(const std::string& key) { return Localization::shared().text(key); }

}  // namespace quorlane
