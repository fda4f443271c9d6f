/*
 * Builds a keyed archive as a libplist tree and writes it out as binary. The "$objects" array
 * grows as values are encoded; append returns each new entry's index, references store that index
 * as a UID, and index 0 is the "$null" entry that nil references use. Strings, class entries and
 * Coding objects are stored once through strings_, classes_ and encoded_. An object is encoded
 * depth-first by pointing current_ at its dictionary while its encodeWithCoder runs. Errors are
 * only recorded; finishEncoding, called once at the end, hands top_ and objects_ to a root
 * dictionary and writes the bytes, or gives the first error.
 */
#include "platform/foundation/archive/KeyedArchiver.h"

#include <glib.h>

#include <cmath>
#include <limits>
#include <typeinfo>

#include "platform/foundation/archive/ArchiveClassRegistry.h"
#include "platform/foundation/archive/KeyedArchiveFormat.h"

namespace quorlane {

using namespace keyedarchive;

namespace {

// The class chains the standard classes are written with.
struct StandardClass {
  // Compared with the class name; chain becomes the entry's "$classes" array.
  const char* name;
  std::initializer_list<const char*> chain;
};
// A name not listed here gets a two-step chain of itself and "NSObject".
const StandardClass kStandardClasses[] = {
    {"NSMutableArray", {"NSMutableArray", "NSArray", "NSObject"}},
    {"NSMutableDictionary", {"NSMutableDictionary", "NSDictionary", "NSObject"}},
    {"NSDate", {"NSDate", "NSObject"}},
    {"NSNull", {"NSNull", "NSObject"}},
};

}  // namespace

// current_ starts at top_, so the root lands in "$top" under "root".
std::optional<Bytes> KeyedArchiver::archivedDataWithRootValue(const Value& root, std::string* error) {
  KeyedArchiver archiver;
  archiver.encodeValue(kRootKey, root);
  return archiver.finishEncoding(error);
}

std::optional<Bytes> KeyedArchiver::archivedDataWithRootObject(const std::shared_ptr<const Coding>& root,
                                                                std::string* error) {
  KeyedArchiver archiver;
  archiver.encodeObject(kRootKey, root);
  return archiver.finishEncoding(error);
}

// The first append takes index 0, so UID 0 always resolves to "$null", that is nil.
KeyedArchiver::KeyedArchiver() : objects_(plist_new_array()), top_(plist_new_dict()), current_(top_) {
  append(plist_new_string(kNullName));
}

// After a successful finishEncoding both pointers are null, because the root dictionary owns the
// trees. current_ is never freed, since it points into one of them.
KeyedArchiver::~KeyedArchiver() {
  if (objects_) plist_free(objects_);
  if (top_) plist_free(top_);
}

// Only the first message is kept; later failures leave it as it is.
void KeyedArchiver::failWithError(std::string message) {
  if (error_.empty()) error_ = message.empty() ? "encoding failed" : std::move(message);
}

void KeyedArchiver::setKey(std::string_view key, void* node) {
  plist_dict_set_item(current_, storedKey(key).c_str(), node);
}

// Returns the index before counting: the "$null" entry gets 0, the next entry 1.
uint64_t KeyedArchiver::append(void* node) {
  plist_array_append_item(objects_, node);
  return count_++;
}

// The node is still built after an error is recorded, so encoding carries on and finishEncoding
// reports the error.
void* KeyedArchiver::stringNode(const std::string& text) {
  // The library takes C strings and converts them to UTF-16: a NUL inside, or
  // bytes that are not UTF-8, would be cut off or garbled.
  if (text.find('\0') != std::string::npos) {
    failWithError("a string holds a NUL character");
  } else if (!g_utf8_validate_len(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    failWithError("a string is not valid UTF-8");
  }
  return plist_new_string(text.c_str());
}

// Equal strings share one entry: encoding "name" twice yields the same UID.
uint64_t KeyedArchiver::stringUid(const std::string& text) {
  auto it = strings_.find(text);
  if (it != strings_.end()) return it->second;
  uint64_t uid = append(stringNode(text));
  strings_.emplace(text, uid);
  return uid;
}

// Each class name gets one entry, {"$classes": chain, "$classname": name}; "HXPaper" gets the
// chain ["HXPaper", "NSObject"]. Names that come from callers go through stringNode so that their
// text is checked.
uint64_t KeyedArchiver::classUid(const std::string& className) {
  auto it = classes_.find(className);
  if (it != classes_.end()) return it->second;
  void* entry = plist_new_dict();
  void* chain = plist_new_array();
  bool standard = false;
  for (const auto& known : kStandardClasses) {
    if (className == known.name) {
      for (const char* name : known.chain) plist_array_append_item(chain, plist_new_string(name));
      standard = true;
    }
  }
  if (!standard) {
    plist_array_append_item(chain, stringNode(className));
    plist_array_append_item(chain, plist_new_string("NSObject"));
  }
  plist_dict_set_item(entry, kClassesKey, chain);
  plist_dict_set_item(entry, kClassNameKey, stringNode(className));
  uint64_t uid = append(entry);
  classes_.emplace(className, uid);
  return uid;
}

// The class entry is appended here, before the caller appends the container, so it gets the lower
// index.
void* KeyedArchiver::collection(const char* className) {
  void* node = plist_new_dict();
  plist_dict_set_item(node, kClassKey, plist_new_uid(classUid(className)));
  return node;
}

// Each call appends a new NSDate entry; dates are not shared.
uint64_t KeyedArchiver::dateUid(Date date) {
  void* node = collection("NSDate");
  plist_dict_set_item(node, kTimeField, plist_new_real(date.secondsSinceReferenceDate));
  return append(node);
}

uint64_t KeyedArchiver::valueUid(const Value& value) {
  // Maps each alternative of the Value storage to an entry. Children are appended before their
  // container, so their indices are lower.
  struct Visit {
    KeyedArchiver& self;
    uint64_t operator()(std::monostate) const {
      // A single NSNull entry is created the first time it is needed and reused after that.
      if (!self.nullUid_) self.nullUid_ = self.append(self.collection("NSNull"));
      return *self.nullUid_;
    }
    uint64_t operator()(const std::string& s) const { return self.stringUid(s); }
    // -1 is stored as 0xFFFFFFFFFFFFFFFF; the unarchiver casts it back.
    uint64_t operator()(int64_t i) const { return self.append(plist_new_uint(static_cast<uint64_t>(i))); }
    uint64_t operator()(double d) const { return self.append(plist_new_real(d)); }
    uint64_t operator()(bool b) const { return self.append(plist_new_bool(b)); }
    uint64_t operator()(const Date& d) const { return self.dateUid(d); }
    uint64_t operator()(const Bytes& b) const {
      return self.append(plist_new_data(reinterpret_cast<const char*>(b.data()), b.size()));
    }
    uint64_t operator()(const ValueArray& a) const {
      void* refs = plist_new_array();
      for (const auto& element : a) plist_array_append_item(refs, plist_new_uid(self.valueUid(element)));
      void* node = self.collection("NSMutableArray");
      plist_dict_set_item(node, kObjectsField, refs);
      return self.append(node);
    }
    uint64_t operator()(const ValueDict& d) const {
      void* keys = plist_new_array();
      void* refs = plist_new_array();
      // Key strings are shared through stringUid, and values follow in the dictionary's own order.
      for (const auto& [key, element] : d) {
        plist_array_append_item(keys, plist_new_uid(self.stringUid(key)));
        plist_array_append_item(refs, plist_new_uid(self.valueUid(element)));
      }
      void* node = self.collection("NSMutableDictionary");
      plist_dict_set_item(node, kKeysField, keys);
      plist_dict_set_item(node, kObjectsField, refs);
      return self.append(node);
    }
  };
  return std::visit(Visit{*this}, value.storage());
}

// Objects are matched by pointer, so one object reached through two references is stored once, and
// both references get its UID. A null pointer gives UID 0, that is nil.
uint64_t KeyedArchiver::objectUid(const std::shared_ptr<const Coding>& object) {
  if (!object) return 0;
  const Coding* key = object.get();
  if (auto it = encoded_.find(key); it != encoded_.end()) return it->second;
  // An object still in inProgress_ is being encoded further up, so reaching it again means it
  // contains itself; UID 0 stands in so encoding can go on.
  if (inProgress_.count(key)) {
    failWithError("an object refers to itself");
    return 0;
  }
  // Looked up by dynamic type, so a subclass needs its own registration.
  auto name = ArchiveClassRegistry::shared().archivedNameFor(typeid(*object));
  if (!name) {
    failWithError(std::string("class not registered for archiving: ") + typeid(*object).name());
    return 0;
  }
  // The slot is taken first, so the object's own entries follow it.
  void* node = plist_new_dict();
  plist_dict_set_item(node, kClassKey, plist_new_uid(classUid(*name)));
  uint64_t uid = append(node);
  inProgress_.insert(key);
  // current_ is saved and restored, so the nested object's keys go into its own dictionary and the
  // caller's keys go back into the outer one.
  void* outer = current_;
  current_ = node;
  object->encodeWithCoder(*this);
  current_ = outer;
  inProgress_.erase(key);
  // Recorded only after encoding completes; until then inProgress_ is what catches a reference
  // back to the object.
  encoded_.emplace(key, uid);
  return uid;
}

void KeyedArchiver::encodeBool(std::string_view key, bool value) { setKey(key, plist_new_bool(value)); }

void KeyedArchiver::encodeInt(std::string_view key, int64_t value) {
  // Negative numbers are written as the eight-byte two's complement the format uses.
  setKey(key, plist_new_uint(static_cast<uint64_t>(value)));
}

void KeyedArchiver::encodeDouble(std::string_view key, double value) { setKey(key, plist_new_real(value)); }

void KeyedArchiver::encodeString(std::string_view key, const std::optional<std::string>& value) {
  setKey(key, plist_new_uid(value ? stringUid(*value) : 0));
}

void KeyedArchiver::encodeDate(std::string_view key, const std::optional<Date>& value) {
  setKey(key, plist_new_uid(value ? dateUid(*value) : 0));
}

void KeyedArchiver::encodeData(std::string_view key, const std::optional<Bytes>& value) {
  // Goes through valueUid, so equal data is stored again each time rather than shared.
  setKey(key, plist_new_uid(value ? valueUid(Value(*value)) : 0));
}

void KeyedArchiver::encodeValue(std::string_view key, const Value& value) {
  setKey(key, plist_new_uid(valueUid(value)));
}

void KeyedArchiver::encodeObject(std::string_view key, const std::shared_ptr<const Coding>& object) {
  setKey(key, plist_new_uid(objectUid(object)));
}

// A null element records an error but still writes UID 0, so the array keeps its length. Each call
// appends a new NSMutableArray entry.
void KeyedArchiver::encodeObjectArray(std::string_view key, const std::vector<std::shared_ptr<const Coding>>& objects) {
  void* refs = plist_new_array();
  for (const auto& object : objects) {
    if (!object) failWithError("an array holds a null object");
    plist_array_append_item(refs, plist_new_uid(objectUid(object)));
  }
  void* node = collection("NSMutableArray");
  plist_dict_set_item(node, kObjectsField, refs);
  setKey(key, plist_new_uid(append(node)));
}

void KeyedArchiver::encodeObjectDictionary(std::string_view key,
                                           const std::map<std::string, std::shared_ptr<const Coding>>& objects) {
  void* keys = plist_new_array();
  void* refs = plist_new_array();
  // std::map gives the keys in sorted order, and keys and references stay paired by position.
  for (const auto& [name, object] : objects) {
    if (!object) failWithError("a dictionary holds a null object");
    plist_array_append_item(keys, plist_new_uid(stringUid(name)));
    plist_array_append_item(refs, plist_new_uid(objectUid(object)));
  }
  void* node = collection("NSMutableDictionary");
  plist_dict_set_item(node, kKeysField, keys);
  plist_dict_set_item(node, kObjectsField, refs);
  setKey(key, plist_new_uid(append(node)));
}

std::optional<Bytes> KeyedArchiver::finishEncoding(std::string* error) {
  // A second call records an error; by then the trees have been handed over, so they could not be
  // written again.
  if (finished_) failWithError("the archive was already finished");
  finished_ = true;
  // On failure the trees stay with the archiver, and its destructor frees them.
  if (failed()) {
    if (error) *error = error_;
    return std::nullopt;
  }
  PlistPtr root(plist_new_dict());
  plist_dict_set_item(root.get(), kArchiverKey, plist_new_string(kArchiverName));
  plist_dict_set_item(root.get(), kVersionKey, plist_new_uint(kVersion));
  plist_dict_set_item(root.get(), kTopKey, top_);
  plist_dict_set_item(root.get(), kObjectsKey, objects_);
  // The root now owns both trees and PlistPtr frees them; nulling the members keeps the destructor
  // from freeing them a second time.
  top_ = objects_ = current_ = nullptr;

  char* buffer = nullptr;
  uint32_t length = 0;
  plist_to_bin(root.get(), &buffer, &length);
  // A null buffer means writing failed.
  if (!buffer) {
    if (error) *error = "the property list could not be written";
    return std::nullopt;
  }
  // The bytes are copied so the library's buffer can be released with its own free function.
  Bytes bytes(buffer, buffer + length);
  plist_to_bin_free(buffer);
  return bytes;
}

}  // namespace quorlane
