#pragma once
// Reads keyed archives (see KeyedArchiver.h for the layout): files this
// program wrote and files of the same layout written elsewhere.
//
// A whole archive in one call:
//   std::string error;
//   auto settings = KeyedUnarchiver::unarchivedValueWithData(bytes, &error);
//   auto printers = KeyedUnarchiver::unarchivedArrayWithData<HXPrinter>(bytes, &error);
//
// Inside Coding::initWithCoder the same unarchiver answers one value per key.
// A key that is absent, or that holds nil, gives none. Numbers convert
// between integer, real and boolean as they do in the archiving format; any
// other type mismatch (a string where a number was asked for, an object of
// another class) fails the archive.
//
// Reading is defensive: a file that is no binary property list, breaks off,
// points outside itself, nests too deeply, refers to an object from inside
// itself or expands beyond a size limit fails with an error text, never a
// crash. Objects referenced more than once are made once and shared. Once an
// error is recorded every later decode answers none, and the one-call forms
// answer none with that error.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/foundation/archive/Coding.h"

namespace quorlane {

class KeyedUnarchiver {
 public:
  static constexpr std::string_view kRootKey = "root";
  // Nesting of objects and values below the root.
  static constexpr size_t kMaxDepth = 64;
  // Values a plain tree may expand to, shared references counted each time.
  static constexpr uint64_t kMaxValues = uint64_t{1} << 20;

  static std::optional<Value> unarchivedValueWithData(const Bytes& data, std::string* error = nullptr);
  template <class T>
  static std::shared_ptr<T> unarchivedObjectWithData(const Bytes& data, std::string* error = nullptr) {
    KeyedUnarchiver unarchiver(data);
    auto object = unarchiver.decodeObject<T>(kRootKey);
    if (!unarchiver.finishDecoding(error)) return nullptr;
    return object;
  }
  template <class T>
  static std::optional<std::vector<std::shared_ptr<T>>> unarchivedArrayWithData(const Bytes& data,
                                                                                std::string* error = nullptr) {
    KeyedUnarchiver unarchiver(data);
    auto objects = unarchiver.decodeArray<T>(kRootKey);
    if (!unarchiver.finishDecoding(error)) return std::nullopt;
    return objects;
  }

  explicit KeyedUnarchiver(const Bytes& data);
  KeyedUnarchiver(const uint8_t* data, size_t size);
  ~KeyedUnarchiver();
  KeyedUnarchiver(const KeyedUnarchiver&) = delete;
  KeyedUnarchiver& operator=(const KeyedUnarchiver&) = delete;

  bool containsValueForKey(std::string_view key) const;
  std::optional<bool> decodeBool(std::string_view key);
  std::optional<int64_t> decodeInt(std::string_view key);
  // Fails the archive when the stored number does not fit 32 bits.
  std::optional<int32_t> decodeInt32(std::string_view key);
  std::optional<double> decodeDouble(std::string_view key);
  std::optional<std::string> decodeString(std::string_view key);
  std::optional<Date> decodeDate(std::string_view key);
  std::optional<Bytes> decodeData(std::string_view key);
  // Any plain tree; a stored nil or NSNull is a null Value.
  std::optional<Value> decodeValue(std::string_view key);

  template <class T>
  std::shared_ptr<T> decodeObject(std::string_view key) {
    return checked<T>(decodeAnyObject(key), key);
  }
  template <class T>
  std::optional<std::vector<std::shared_ptr<T>>> decodeArray(std::string_view key) {
    auto any = decodeAnyArray(key);
    if (!any) return std::nullopt;
    std::vector<std::shared_ptr<T>> out;
    out.reserve(any->size());
    for (auto& object : *any) {
      out.push_back(checked<T>(std::move(object), key));
      if (!out.back()) return std::nullopt;
    }
    return out;
  }
  template <class T>
  std::optional<std::map<std::string, std::shared_ptr<T>>> decodeDictionary(std::string_view key) {
    auto any = decodeAnyDictionary(key);
    if (!any) return std::nullopt;
    std::map<std::string, std::shared_ptr<T>> out;
    for (auto& [name, object] : *any) {
      auto typed = checked<T>(std::move(object), key);
      if (!typed) return std::nullopt;
      out.emplace(name, std::move(typed));
    }
    return out;
  }

  void failWithError(std::string message);
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  // True when nothing failed; otherwise the error goes to `error`.
  bool finishDecoding(std::string* error = nullptr) const;

 private:
  using ObjectPtr = std::shared_ptr<Coding>;

  template <class T>
  std::shared_ptr<T> checked(ObjectPtr object, std::string_view key) {
    if (!object) return nullptr;
    auto typed = std::dynamic_pointer_cast<T>(object);
    if (!typed) wrongClass(key, typeid(*object), typeid(T));
    return typed;
  }
  void wrongClass(std::string_view key, std::type_index found, std::type_index expected);

  ObjectPtr decodeAnyObject(std::string_view key);
  std::optional<std::vector<ObjectPtr>> decodeAnyArray(std::string_view key);
  std::optional<std::map<std::string, ObjectPtr>> decodeAnyDictionary(std::string_view key);

  void open(const uint8_t* data, size_t size);
  void* lookup(std::string_view key) const;
  std::optional<Value> number(std::string_view key, const char* expected);
  void* resolve(void* node, uint64_t* uid = nullptr);
  std::optional<std::string> classNameOf(void* object);
  std::vector<std::string> classChainOf(void* object);
  std::optional<Value> valueOf(void* node, size_t depth);
  std::optional<Value> objectValue(void* object, const std::string& className, size_t depth);
  ObjectPtr objectAt(void* reference, size_t depth);
  void* collectionOf(std::string_view key, const char* field, const char* kind);
  std::optional<std::string> keyString(void* reference);

  void* root_ = nullptr;
  std::vector<void*> objects_;  // the "$objects" array, by index
  void* current_ = nullptr;
  size_t depth_ = 0;
  uint64_t valuesLeft_ = kMaxValues;
  std::vector<uint8_t> open_;  // per object: being decoded right now
  std::unordered_map<uint64_t, ObjectPtr> decoded_;
  std::string error_;
};

}  // namespace quorlane
