#pragma once
// Names and conventions of the keyed-archive layout that the archiver and
// the unarchiver share. Not for use outside this folder.

#include <plist/plist.h>

#include <memory>
#include <string>
#include <string_view>

namespace quorlane::keyedarchive {

inline constexpr const char* kArchiverKey = "$archiver";
inline constexpr const char* kArchiverName = "NSKeyedArchiver";
inline constexpr const char* kVersionKey = "$version";
inline constexpr uint64_t kVersion = 100000;
inline constexpr const char* kTopKey = "$top";
inline constexpr const char* kObjectsKey = "$objects";
inline constexpr const char* kNullName = "$null";
inline constexpr const char* kClassKey = "$class";
inline constexpr const char* kClassNameKey = "$classname";
inline constexpr const char* kClassesKey = "$classes";
inline constexpr const char* kObjectsField = "NS.objects";
inline constexpr const char* kKeysField = "NS.keys";
inline constexpr const char* kTimeField = "NS.time";
inline constexpr const char* kStringField = "NS.string";
inline constexpr const char* kDataField = "NS.data";

// A key of an object that begins with "$" is stored with one more "$", so
// that it never meets the layout's own keys.
inline std::string storedKey(std::string_view key) {
  std::string stored;
  if (!key.empty() && key.front() == '$') stored = "$";
  stored.append(key);
  return stored;
}

struct PlistFree {
  void operator()(void* node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

}  // namespace quorlane::keyedarchive
