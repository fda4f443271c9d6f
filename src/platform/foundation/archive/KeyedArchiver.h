#pragma once
// Writes keyed archives: binary property lists in the keyed-archiver layout
// ("$archiver" "NSKeyedArchiver", "$version" 100000, "$top" {"root": UID},
// "$objects" starting with "$null", objects that name their class through a
// "$class" entry with "$classname" and "$classes"). Other programs that read
// that layout read these files, and KeyedUnarchiver reads theirs.
//
// A whole archive in one call:
//   auto bytes = KeyedArchiver::archivedDataWithRootValue(settingsDictionary, &error);
//   auto bytes = KeyedArchiver::archivedDataWithRootArray(printers, &error);
//
// Inside Coding::encodeWithCoder the same archiver takes one value per key.
// Booleans, integers and reals are stored in the object itself; strings,
// dates, data, plain values and objects are stored once in the archive and
// referenced, and an object encoded twice is stored once, so shared
// references stay shared. A missing value (none, null pointer) is stored as
// nil and reads back as none.
//
// Plain Value trees map to the archive's standard classes: strings, numbers,
// booleans and data as they are, Date as NSDate, arrays as NSMutableArray,
// dictionaries as NSMutableDictionary and a null Value as NSNull.
//
// Encoding never stops half-way: a problem (an unregistered class, a
// reference cycle, a string holding NUL or bytes that are not UTF-8) is remembered,
// and finishEncoding then gives none with the first error.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/foundation/archive/Coding.h"

namespace quorlane {

class KeyedArchiver {
 public:
  // The key of the archive's root object.
  static constexpr std::string_view kRootKey = "root";

  static std::optional<Bytes> archivedDataWithRootValue(const Value& root, std::string* error = nullptr);
  static std::optional<Bytes> archivedDataWithRootObject(const std::shared_ptr<const Coding>& root,
                                                         std::string* error = nullptr);
  template <class T>
  static std::optional<Bytes> archivedDataWithRootArray(const std::vector<std::shared_ptr<T>>& root,
                                                        std::string* error = nullptr) {
    KeyedArchiver archiver;
    archiver.encodeArray(kRootKey, root);
    return archiver.finishEncoding(error);
  }

  KeyedArchiver();
  ~KeyedArchiver();
  KeyedArchiver(const KeyedArchiver&) = delete;
  KeyedArchiver& operator=(const KeyedArchiver&) = delete;

  void encodeBool(std::string_view key, bool value);
  void encodeInt(std::string_view key, int64_t value);
  void encodeDouble(std::string_view key, double value);
  void encodeString(std::string_view key, const std::optional<std::string>& value);
  void encodeDate(std::string_view key, const std::optional<Date>& value);
  void encodeData(std::string_view key, const std::optional<Bytes>& value);
  void encodeValue(std::string_view key, const Value& value);
  void encodeObject(std::string_view key, const std::shared_ptr<const Coding>& object);

  template <class T>
  void encodeArray(std::string_view key, const std::vector<std::shared_ptr<T>>& objects) {
    encodeObjectArray(key, std::vector<std::shared_ptr<const Coding>>(objects.begin(), objects.end()));
  }
  template <class T>
  void encodeDictionary(std::string_view key, const std::map<std::string, std::shared_ptr<T>>& objects) {
    std::map<std::string, std::shared_ptr<const Coding>> plain(objects.begin(), objects.end());
    encodeObjectDictionary(key, plain);
  }

  void failWithError(std::string message);
  bool failed() const { return !error_.empty(); }

  // The archive's bytes, or none with the first error. Call once, at the end.
  std::optional<Bytes> finishEncoding(std::string* error = nullptr);

 private:
  void encodeObjectArray(std::string_view key, const std::vector<std::shared_ptr<const Coding>>& objects);
  void encodeObjectDictionary(std::string_view key, const std::map<std::string, std::shared_ptr<const Coding>>& objects);
  void setKey(std::string_view key, void* node);

  uint64_t append(void* node);
  uint64_t stringUid(const std::string& text);
  uint64_t classUid(const std::string& className);
  uint64_t valueUid(const Value& value);
  uint64_t objectUid(const std::shared_ptr<const Coding>& object);
  uint64_t dateUid(Date date);
  void* collection(const char* className);
  void* stringNode(const std::string& text);

  void* objects_;  // the "$objects" array
  void* top_;      // the "$top" dictionary
  void* current_;  // the dictionary that keys are written into
  std::unordered_map<std::string, uint64_t> strings_;
  std::unordered_map<std::string, uint64_t> classes_;
  std::unordered_map<const Coding*, uint64_t> encoded_;
  std::unordered_set<const Coding*> inProgress_;
  std::optional<uint64_t> nullUid_;
  uint64_t count_ = 0;
  std::string error_;
  bool finished_ = false;
};

}  // namespace quorlane
