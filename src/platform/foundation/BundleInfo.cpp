#include "platform/foundation/BundleInfo.h"

#include <plist/plist.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"

namespace quorlane {

namespace {
struct PlistFree {
  void operator()(plist_t node) const { plist_free(node); }
};
using Plist = std::unique_ptr<std::remove_pointer_t<plist_t>, PlistFree>;
}  // namespace

BundleInfo& BundleInfo::shared() {
  static auto* info = new BundleInfo();
  return *info;
}

std::optional<std::string> BundleInfo::objectForInfoDictionaryKey(const std::string& key) {
  std::lock_guard lock(mutex_);
  if (!loaded_) loadLocked(Paths::resource(kFileName));
  auto found = values_.find(key);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

std::optional<std::string> BundleInfo::load(const std::filesystem::path& file) {
  std::lock_guard lock(mutex_);
  return loadLocked(file);
}

void BundleInfo::reset() {
  std::lock_guard lock(mutex_);
  loaded_ = false;
  values_.clear();
}

std::optional<std::string> BundleInfo::loadLocked(const std::filesystem::path& file) {
  loaded_ = true;
  values_.clear();
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::optional<std::string> error;
  plist_t parsed = nullptr;
  if (!in.is_open()) {
    error = file.string() + " cannot be read";
  } else {
    plist_from_memory(bytes.data(), uint32_t(bytes.size()), &parsed);
  }
  Plist root(parsed);
  if (!error && (!root || plist_get_node_type(root.get()) != PLIST_DICT)) error = file.string() + " is no dictionary";
  if (error) {
    QLOG_ERROR("bundle information: {}", *error);
    return error;
  }
  plist_dict_iter iter = nullptr;
  plist_dict_new_iter(root.get(), &iter);
  while (iter) {
    char* key = nullptr;
    plist_t node = nullptr;
    plist_dict_next_item(root.get(), iter, &key, &node);
    if (!key) break;
    if (node && plist_get_node_type(node) == PLIST_STRING) {
      char* text = nullptr;
      plist_get_string_val(node, &text);
      if (text) values_[key] = text;
      std::free(text);
    }
    std::free(key);
  }
  std::free(iter);
  return std::nullopt;
}

}  // namespace quorlane
