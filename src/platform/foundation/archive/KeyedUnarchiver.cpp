/*
 * Reads keyed archives. open has BinaryPlistValidator check the bytes before libplist parses them,
 * checks the "$archiver" name, and copies "$objects" into objects_ so that a UID indexes a vector;
 * current_ starts at "$top". There are two decoding paths. valueOf and objectValue turn nodes into
 * plain Value trees by standard class name, charging every value produced to valuesLeft_ and every
 * level to kMaxDepth. objectAt builds registered Coding objects, caching them per UID in decoded_
 * so shared references stay shared, and points current_ and depth_ at the object while
 * initWithCoder runs, so the object's decode calls read its own dictionary. open_ marks objects
 * being decoded, which refuses cycles. A failure keeps the first message and makes every later
 * lookup find nothing, and finishDecoding reports it.
 */
#include "platform/foundation/archive/KeyedUnarchiver.h"

#include <glib.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/foundation/archive/ArchiveClassRegistry.h"
#include "platform/foundation/archive/BinaryPlistValidator.h"
#include "platform/foundation/archive/KeyedArchiveFormat.h"

namespace quorlane {

using namespace keyedarchive;

namespace {

// Marks a node stored in place rather than through a UID; real indices are always below
// objects_.size().
constexpr uint64_t kNotAReference = std::numeric_limits<uint64_t>::max();

bool isOneOf(const std::string& name, std::initializer_list<const char*> names) {
  for (const char* candidate : names) {
    if (name == candidate) return true;
  }
  return false;
}

// Sets and ordered sets also read as plain arrays, in stored order.
bool isArrayClass(const std::string& name) {
  return isOneOf(name, {"NSArray", "NSMutableArray", "NSSet", "NSMutableSet", "NSOrderedSet", "NSMutableOrderedSet"});
}
bool isDictionaryClass(const std::string& name) { return isOneOf(name, {"NSDictionary", "NSMutableDictionary"}); }

// The text of a string node; none when it is not valid UTF-8 (or holds NUL),
// which the format's own readers refuse too, and which could not be written
// back unchanged.
std::optional<std::string> stringOf(plist_t node) {
  uint64_t length = 0;
  const char* text = plist_get_string_ptr(node, &length);
  // When the library gives no text, the result is an empty string, not none.
  if (!text) return std::string();
  // The G_MAXSSIZE bound keeps the cast to gssize from going negative.
  if (length > G_MAXSSIZE || !g_utf8_validate_len(text, static_cast<gssize>(length), nullptr)) return std::nullopt;
  return std::string(text, length);
}

// The items of an array node. The library finds an item by index by walking
// the array from its start, so every pass over an array goes through here.
std::vector<plist_t> itemsOf(plist_t array) {
  std::vector<plist_t> items;
  // A node that is not an array gives an empty list.
  if (!PLIST_IS_ARRAY(array)) return items;
  items.reserve(plist_array_get_size(array));
  plist_array_iter iter = nullptr;
  plist_array_new_iter(array, &iter);
  for (plist_t item = nullptr;;) {
    plist_array_next_item(array, iter, &item);
    // The iterator gives null after the last item.
    if (!item) break;
    items.push_back(item);
  }
  free(iter);
  return items;
}

// A stored number as a 64-bit integer; none for a real outside that range.
std::optional<int64_t> integerOf(const Value& number) {
  // Reals must be finite and at least -2^63 but below 2^63, because 2^63 itself does not fit in
  // int64: 1e19 gives none.
  if (auto real = std::get_if<double>(&number.storage())) {
    if (!std::isfinite(*real) || *real < -9223372036854775808.0 || *real >= 9223372036854775808.0) return std::nullopt;
  }
  return number.integer();
}

}  // namespace

// A failure gives none with its error. A missing or nil root gives a null Value, not none.
std::optional<Value> KeyedUnarchiver::unarchivedValueWithData(const Bytes& data, std::string* error) {
  KeyedUnarchiver unarchiver(data);
  auto value = unarchiver.decodeValue(kRootKey);
  if (!unarchiver.finishDecoding(error)) return std::nullopt;
  if (!value) value = Value();
  return value;
}

KeyedUnarchiver::KeyedUnarchiver(const Bytes& data) : KeyedUnarchiver(data.data(), data.size()) {}

// Problems in open are recorded, not thrown; callers learn of them through finishDecoding.
KeyedUnarchiver::KeyedUnarchiver(const uint8_t* data, size_t size) { open(data, size); }

// root_ owns the whole tree; objects_, current_ and every node handed out point into it.
KeyedUnarchiver::~KeyedUnarchiver() {
  if (root_) plist_free(root_);
}

void KeyedUnarchiver::open(const uint8_t* data, size_t size) {
  // plist_from_bin takes a 32-bit length, so larger input is refused before the cast.
  if (size > std::numeric_limits<uint32_t>::max()) return failWithError("the archive is too large");
  if (auto problem = BinaryPlistValidator::validate(data, size)) return failWithError("unreadable archive: " + *problem);
  plist_from_bin(reinterpret_cast<const char*>(data), static_cast<uint32_t>(size), &root_);
  if (!root_) return failWithError("unreadable archive: the property list could not be parsed");
  plist_t archiver = plist_dict_get_item(root_, kArchiverKey);
  // A name that is not valid UTF-8 gives none, which compares unequal and is refused.
  if (plist_get_node_type(root_) != PLIST_DICT || !PLIST_IS_STRING(archiver) || stringOf(archiver) != kArchiverName) {
    return failWithError("not a keyed archive");
  }
  plist_t top = plist_dict_get_item(root_, kTopKey);
  plist_t objects = plist_dict_get_item(root_, kObjectsKey);
  if (!PLIST_IS_DICT(top) || !PLIST_IS_ARRAY(objects)) return failWithError("not a keyed archive: no top or objects");
  current_ = top;
  // Copied once, so resolve can index objects without walking the array each time. open_ gets the
  // same size and also serves as the bound in resolve; after a failed open both stay empty.
  objects_ = itemsOf(objects);
  open_.assign(objects_.size(), 0);
}

void KeyedUnarchiver::failWithError(std::string message) {
  if (error_.empty()) error_ = message.empty() ? "decoding failed" : std::move(message);
}

bool KeyedUnarchiver::finishDecoding(std::string* error) const {
  if (!failed()) return true;
  if (error) *error = error_;
  return false;
}

// Once anything has failed, every lookup finds nothing, so the decode calls return none. Keys are
// escaped just as the writer escaped them.
void* KeyedUnarchiver::lookup(std::string_view key) const {
  if (failed() || !current_) return nullptr;
  return plist_dict_get_item(current_, storedKey(key).c_str());
}

bool KeyedUnarchiver::containsValueForKey(std::string_view key) const { return lookup(key) != nullptr; }

// The object a reference points to; null for nil (and on error). A node that
// is no reference is its own value.
void* KeyedUnarchiver::resolve(void* node, uint64_t* uid) {
  if (uid) *uid = kNotAReference;
  if (!PLIST_IS_UID(node)) return node;
  uint64_t index = 0;
  plist_get_uid_val(node, &index);
  if (index >= open_.size()) {
    failWithError("object reference out of range");
    return nullptr;
  }
  if (uid) *uid = index;
  if (index == 0) return nullptr;
  return objects_[index];
}

// The chain begins with "$classname" and then lists every valid string in "$classes", so a class
// usually appears twice, as in ["HXPaper", "HXPaper", "NSObject"]. Any missing or malformed step
// gives an empty chain.
std::vector<std::string> KeyedUnarchiver::classChainOf(void* object) {
  std::vector<std::string> chain;
  plist_t reference = plist_dict_get_item(object, kClassKey);
  if (!PLIST_IS_UID(reference)) return chain;
  plist_t entry = resolve(reference);
  if (!PLIST_IS_DICT(entry)) return chain;
  plist_t name = plist_dict_get_item(entry, kClassNameKey);
  if (!PLIST_IS_STRING(name)) return chain;
  auto className = stringOf(name);
  if (!className) return chain;
  chain.push_back(std::move(*className));
  plist_t classes = plist_dict_get_item(entry, kClassesKey);
  if (PLIST_IS_ARRAY(classes)) {
    for (plist_t item : itemsOf(classes)) {
      if (auto other = PLIST_IS_STRING(item) ? stringOf(item) : std::nullopt) chain.push_back(std::move(*other));
    }
  }
  return chain;
}

std::optional<std::string> KeyedUnarchiver::classNameOf(void* object) {
  auto chain = classChainOf(object);
  if (chain.empty()) return std::nullopt;
  return chain.front();
}

std::optional<Value> KeyedUnarchiver::valueOf(void* node, size_t depth) {
  // Both limits are checked before the node is resolved. Each call spends one value, so an entry
  // reached through many references is charged each time, which bounds how far the tree expands.
  if (depth > kMaxDepth) {
    failWithError("the archive nests too deeply");
    return std::nullopt;
  }
  if (valuesLeft_ == 0) {
    failWithError("the archive expands beyond the size limit");
    return std::nullopt;
  }
  --valuesLeft_;
  uint64_t uid = 0;
  void* target = resolve(node, &uid);
  if (failed()) return std::nullopt;
  if (!target) return Value();
  switch (plist_get_node_type(target)) {
    case PLIST_BOOLEAN: {
      uint8_t b = 0;
      plist_get_bool_val(target, &b);
      return Value(b != 0);
    }
    case PLIST_UINT: {
      uint64_t u = 0;
      plist_get_uint_val(target, &u);
      // Integers are stored unsigned; the cast brings back negatives written by the archiver, so
      // 0xFFFFFFFFFFFFFFFF becomes -1.
      return Value(static_cast<int64_t>(u));
    }
    case PLIST_REAL: {
      double d = 0;
      plist_get_real_val(target, &d);
      return Value(d);
    }
    case PLIST_STRING: {
      auto text = stringOf(target);
      if (text) return Value(std::move(*text));
      failWithError("a string of the archive is not valid UTF-8");
      return std::nullopt;
    }
    case PLIST_DATA: {
      uint64_t length = 0;
      auto bytes = reinterpret_cast<const uint8_t*>(plist_get_data_ptr(target, &length));
      return Value(bytes ? Bytes(bytes, bytes + length) : Bytes());
    }
    case PLIST_DATE: {
      int32_t seconds = 0, micros = 0;
      plist_get_date_val(target, &seconds, &micros);
      // Whole seconds plus the microseconds as a fraction: 10 and 500000 give 10.5.
      return Value(Date{seconds + micros / 1e6});
    }
    case PLIST_DICT: {
      auto className = classNameOf(target);
      if (!className) break;
      // Only dictionaries reached through a UID can be marked; one stored in place has no index.
      if (uid != kNotAReference) {
        if (open_[uid]) {
          failWithError("an object of the archive contains itself");
          return std::nullopt;
        }
        open_[uid] = 1;
      }
      // open_ is cleared after the walk, so the same entry may appear again in a sibling but not
      // inside itself.
      auto value = objectValue(target, *className, depth);
      if (uid != kNotAReference) open_[uid] = 0;
      return value;
    }
    default: break;
  }
  failWithError("malformed object in the archive");
  return std::nullopt;
}

std::optional<Value> KeyedUnarchiver::objectValue(void* object, const std::string& className, size_t depth) {
  // Finds a field of the required type; otherwise it records an error naming the class and the
  // field, and returns null.
  auto field = [&](const char* name, plist_type type) -> plist_t {
    plist_t node = plist_dict_get_item(object, name);
    if (plist_get_node_type(node) != type) {
      failWithError(className + " without its " + name);
      return nullptr;
    }
    return node;
  };
  if (isArrayClass(className)) {
    plist_t refs = field(kObjectsField, PLIST_ARRAY);
    if (!refs) return std::nullopt;
    ValueArray array;
    for (plist_t ref : itemsOf(refs)) {
      auto element = valueOf(ref, depth + 1);
      if (!element) return std::nullopt;
      array.push_back(std::move(*element));
    }
    return Value(std::move(array));
  }
  // Keys and values pair up by position, and a repeated key replaces the earlier value.
  if (isDictionaryClass(className)) {
    plist_t keys = field(kKeysField, PLIST_ARRAY);
    plist_t refs = keys ? field(kObjectsField, PLIST_ARRAY) : nullptr;
    if (!refs) return std::nullopt;
    auto keyItems = itemsOf(keys);
    auto refItems = itemsOf(refs);
    if (keyItems.size() != refItems.size()) {
      failWithError("dictionary with unequal keys and objects");
      return std::nullopt;
    }
    ValueDict dict;
    for (size_t i = 0; i < keyItems.size(); ++i) {
      auto key = keyString(keyItems[i]);
      if (!key) return std::nullopt;
      auto element = valueOf(refItems[i], depth + 1);
      if (!element) return std::nullopt;
      dict.insert_or_assign(std::move(*key), std::move(*element));
    }
    return Value(std::move(dict));
  }
  if (className == "NSDate") {
    plist_t time = plist_dict_get_item(object, kTimeField);
    if (PLIST_IS_REAL(time)) {
      double seconds = 0;
      plist_get_real_val(time, &seconds);
      return Value(Date{seconds});
    }
    // An integer time goes through int64, so a negative whole number of seconds keeps its sign.
    if (PLIST_IS_UINT(time)) {
      uint64_t seconds = 0;
      plist_get_uint_val(time, &seconds);
      return Value(Date{static_cast<double>(static_cast<int64_t>(seconds))});
    }
    failWithError("NSDate without its time");
    return std::nullopt;
  }
  // The inner field is decoded at the same depth and is charged as one more value.
  if (isOneOf(className, {"NSString", "NSMutableString"})) {
    plist_t text = field(kStringField, PLIST_STRING);
    if (!text) return std::nullopt;
    return valueOf(text, depth);
  }
  if (isOneOf(className, {"NSData", "NSMutableData"})) {
    plist_t data = field(kDataField, PLIST_DATA);
    if (!data) return std::nullopt;
    return valueOf(data, depth);
  }
  if (className == "NSNull") return Value();
  failWithError("an object of class " + className + " where a plain value was expected");
  return std::nullopt;
}

// The key can be an inline string or a reference to any object that decodes to a string; it is
// decoded at depth_ + 1.
std::optional<std::string> KeyedUnarchiver::keyString(void* reference) {
  auto key = valueOf(reference, depth_ + 1);
  if (!key) return std::nullopt;
  if (auto text = key->string()) return *text;
  failWithError("dictionary key is not a string");
  return std::nullopt;
}

// A missing key gives none without an error, and a nil reference gives a null Value.
std::optional<Value> KeyedUnarchiver::decodeValue(std::string_view key) {
  void* node = lookup(key);
  if (!node) return std::nullopt;
  auto value = valueOf(node, depth_);
  // Guarantees none once anything has failed, even if valueOf produced a value.
  if (failed()) return std::nullopt;
  return value;
}

// Booleans, integers and reals are accepted for one another; a missing or nil value gives none
// without an error.
std::optional<Value> KeyedUnarchiver::number(std::string_view key, const char* expected) {
  auto value = decodeValue(key);
  if (!value || value->isNull()) return std::nullopt;
  if (value->is<bool>() || value->is<int64_t>() || value->is<double>()) return value;
  failWithError("the value for key \"" + std::string(key) + "\" is not " + expected);
  return std::nullopt;
}

std::optional<bool> KeyedUnarchiver::decodeBool(std::string_view key) {
  auto value = number(key, "a boolean");
  if (!value) return std::nullopt;
  // A real counts as true when it is not zero.
  if (auto real = std::get_if<double>(&value->storage())) return *real != 0;
  return value->boolean();
}

std::optional<int64_t> KeyedUnarchiver::decodeInt(std::string_view key) {
  auto value = number(key, "an integer");
  if (!value) return std::nullopt;
  auto integer = integerOf(*value);
  if (!integer) failWithError("the value for key \"" + std::string(key) + "\" is out of range");
  return integer;
}

// The value is first read as a 64-bit integer and then narrowed: 3000000000 fails with an error.
std::optional<int32_t> KeyedUnarchiver::decodeInt32(std::string_view key) {
  auto value = decodeInt(key);
  if (!value) return std::nullopt;
  if (*value < std::numeric_limits<int32_t>::min() || *value > std::numeric_limits<int32_t>::max()) {
    failWithError("the value for key \"" + std::string(key) + "\" does not fit 32 bits");
    return std::nullopt;
  }
  return static_cast<int32_t>(*value);
}

std::optional<double> KeyedUnarchiver::decodeDouble(std::string_view key) {
  auto value = number(key, "a number");
  if (!value) return std::nullopt;
  return value->real();
}

// A missing or nil value gives none; a value of another type records an error.
std::optional<std::string> KeyedUnarchiver::decodeString(std::string_view key) {
  auto value = decodeValue(key);
  if (!value || value->isNull()) return std::nullopt;
  if (auto text = value->string()) return *text;
  failWithError("the value for key \"" + std::string(key) + "\" is not a string");
  return std::nullopt;
}

std::optional<Date> KeyedUnarchiver::decodeDate(std::string_view key) {
  auto value = decodeValue(key);
  if (!value || value->isNull()) return std::nullopt;
  if (auto date = value->date()) return date;
  failWithError("the value for key \"" + std::string(key) + "\" is not a date");
  return std::nullopt;
}

std::optional<Bytes> KeyedUnarchiver::decodeData(std::string_view key) {
  auto value = decodeValue(key);
  if (!value || value->isNull()) return std::nullopt;
  if (auto data = value->data()) return *data;
  failWithError("the value for key \"" + std::string(key) + "\" is not data");
  return std::nullopt;
}

// The checks run in order: an object stored in place is refused, nil gives null without an error,
// a cached UID returns the shared object, and an open UID means a cycle. Only then are depth,
// shape and class checked.
KeyedUnarchiver::ObjectPtr KeyedUnarchiver::objectAt(void* reference, size_t depth) {
  if (failed()) return nullptr;
  if (!PLIST_IS_UID(reference)) {
    failWithError("an object is stored in place of a reference");
    return nullptr;
  }
  uint64_t uid = 0;
  void* target = resolve(reference, &uid);
  if (!target) return nullptr;
  if (auto it = decoded_.find(uid); it != decoded_.end()) return it->second;
  if (open_[uid]) {
    failWithError("an object of the archive contains itself");
    return nullptr;
  }
  if (depth > kMaxDepth) {
    failWithError("the archive nests too deeply");
    return nullptr;
  }
  if (!PLIST_IS_DICT(target)) {
    failWithError("a plain value where an object was expected");
    return nullptr;
  }
  auto chain = classChainOf(target);
  if (chain.empty()) {
    failWithError("an object of the archive names no class");
    return nullptr;
  }
  ObjectPtr object;
  // The first registered name in the chain wins, so an unknown subclass falls back to a registered
  // class that "$classes" lists after it.
  for (const auto& name : chain) {
    if ((object = ArchiveClassRegistry::shared().makeObject(name))) break;
  }
  if (!object) {
    failWithError("unknown class in the archive: " + chain.front());
    return nullptr;
  }
  // open_, current_ and depth_ are set only around initWithCoder and restored afterwards, so the
  // caller goes on reading its own dictionary at its own depth.
  open_[uid] = 1;
  void* outer = current_;
  size_t outerDepth = depth_;
  current_ = target;
  depth_ = depth + 1;
  object->initWithCoder(*this);
  current_ = outer;
  depth_ = outerDepth;
  open_[uid] = 0;
  // A failed object is neither cached nor returned.
  if (failed()) return nullptr;
  decoded_.emplace(uid, object);
  return object;
}

// A missing key gives null without an error.
KeyedUnarchiver::ObjectPtr KeyedUnarchiver::decodeAnyObject(std::string_view key) {
  void* node = lookup(key);
  if (!node) return nullptr;
  return objectAt(node, depth_);
}

// field picks the check: kKeysField requires a dictionary class, and anything else requires an
// array class. Both need an "NS.objects" array, and a nil reference gives null without an error.
void* KeyedUnarchiver::collectionOf(std::string_view key, const char* field, const char* kind) {
  void* node = lookup(key);
  if (!node) return nullptr;
  if (!PLIST_IS_UID(node)) {
    failWithError("the value for key \"" + std::string(key) + "\" is not " + kind);
    return nullptr;
  }
  void* target = resolve(node);
  if (!target) return nullptr;
  auto className = PLIST_IS_DICT(target) ? classNameOf(target) : std::nullopt;
  bool matches = className && (std::strcmp(field, kKeysField) == 0 ? isDictionaryClass(*className)
                                                                   : isArrayClass(*className));
  if (!matches || !PLIST_IS_ARRAY(plist_dict_get_item(target, kObjectsField))) {
    failWithError("the value for key \"" + std::string(key) + "\" is not " + kind);
    return nullptr;
  }
  return target;
}

std::optional<std::vector<KeyedUnarchiver::ObjectPtr>> KeyedUnarchiver::decodeAnyArray(std::string_view key) {
  void* array = collectionOf(key, kObjectsField, "an array");
  if (!array) return std::nullopt;
  plist_t refs = plist_dict_get_item(array, kObjectsField);
  std::vector<ObjectPtr> objects;
  for (plist_t ref : itemsOf(refs)) {
    auto object = objectAt(ref, depth_ + 1);
    // When objectAt has already failed, its message is kept, because only the first error is
    // recorded.
    if (!object) {
      failWithError("an array of the archive holds nil");
      return std::nullopt;
    }
    objects.push_back(std::move(object));
  }
  return objects;
}

std::optional<std::map<std::string, KeyedUnarchiver::ObjectPtr>> KeyedUnarchiver::decodeAnyDictionary(
    std::string_view key) {
  void* dict = collectionOf(key, kKeysField, "a dictionary");
  if (!dict) return std::nullopt;
  plist_t keys = plist_dict_get_item(dict, kKeysField);
  plist_t refs = plist_dict_get_item(dict, kObjectsField);
  auto keyItems = itemsOf(keys);
  auto refItems = itemsOf(refs);
  // collectionOf checks only "NS.objects". itemsOf gives an empty list for a keys field that is
  // not an array, so the size check alone would pass it when there are no objects.
  if (!PLIST_IS_ARRAY(keys) || keyItems.size() != refItems.size()) {
    failWithError("dictionary with unequal keys and objects");
    return std::nullopt;
  }
  std::map<std::string, ObjectPtr> objects;
  for (size_t i = 0; i < refItems.size(); ++i) {
    auto name = keyString(keyItems[i]);
    if (!name) return std::nullopt;
    auto object = objectAt(refItems[i], depth_ + 1);
    if (!object) {
      failWithError("a dictionary of the archive holds nil");
      return std::nullopt;
    }
    // A repeated key replaces the earlier object.
    objects.insert_or_assign(std::move(*name), std::move(object));
  }
  return objects;
}

// Names both types by their archived names, falling back to the type_index name when a type is not
// registered.
void KeyedUnarchiver::wrongClass(std::string_view key, std::type_index found, std::type_index expected) {
  auto& registry = ArchiveClassRegistry::shared();
  failWithError("the object for key \"" + std::string(key) + "\" is a " +
                registry.classNameFor(found).value_or(found.name()) + ", not a " +
                registry.classNameFor(expected).value_or(expected.name()));
}

}  // namespace quorlane
