/*
 * Keeps one process-wide table of texts merged from the JSON string files. It is loaded lazily,
 * under one mutex, on the first text() or load() call, and reset() clears it so the next call
 * reloads.
 */
#include "platform/foundation/Localization.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>
#include <nlohmann/json.hpp>

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"

namespace quorlane {

Localization& Localization::shared() {
  static auto* instance = new Localization();
  return *instance;
}

// The table is every "*.json" file of resources/strings/en, one per area of
// the application, read in name order; areas never share a key.
std::optional<std::string> Localization::loadLocked() {
  // The caller holds mutex_. loaded_ is set before reading, so a failed load is not retried until
  // reset(), and the kept error is answered again.
  if (loaded_) return error_;
  loaded_ = true;
  auto folder = Paths::resource("strings/en");
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  if (files.empty()) error_ = "string tables in " + folder.string() + " are missing or unreadable";
  for (const auto& path : files) {
    std::ifstream in(path);
    // Parsed without exceptions: a malformed file yields a discarded value, checked below.
    auto json = nlohmann::json::parse(in, nullptr, false);
    if (!in.is_open() || json.is_discarded() || !json.is_object()) {
      error_ = "string table " + path.string() + " is not a JSON object";
      continue;
    }
    for (auto& [key, value] : json.items()) {
      if (!value.is_string()) continue;
      // emplace keeps the first value. With the files sorted, a key repeated in b.json keeps
      // a.json's text, and only the error records the clash.
      if (!texts_.emplace(key, value.get<std::string>()).second) {
        error_ = "string table " + path.string() + " repeats the key " + key;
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
  // Loads on first use; the error is ignored here because a lookup falls back to the key.
  loadLocked();
  auto it = texts_.find(key);
  return it == texts_.end() ? key : it->second;
}

std::string localized(const std::string& key) { return Localization::shared().text(key); }

}  // namespace quorlane
