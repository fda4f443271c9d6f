// Feeds arbitrary files to the keyed-archive reader, as a damaged or foreign
// settings or printers file would: as a plain value tree and as records of a
// small class graph. Whatever reads back must write and read back the same.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/foundation/Logger.h"
#include "platform/foundation/archive/ArchiveClassRegistry.h"
#include "platform/foundation/archive/KeyedArchiver.h"
#include "platform/foundation/archive/KeyedUnarchiver.h"

namespace {

using namespace quorlane;

struct Record : Coding {
  std::optional<std::string> name;
  std::optional<int64_t> number;
  std::optional<Value> extra;
  std::shared_ptr<Record> next;
  std::optional<std::vector<std::shared_ptr<Record>>> children;

  void encodeWithCoder(KeyedArchiver& coder) const override {
    coder.encodeString("name", name);
    if (number) coder.encodeInt("number", *number);
    if (extra) coder.encodeValue("extra", *extra);
    coder.encodeObject("next", next);
    if (children) coder.encodeArray("children", *children);
  }
  void initWithCoder(KeyedUnarchiver& coder) override {
    name = coder.decodeString("name");
    number = coder.decodeInt("number");
    extra = coder.decodeValue("extra");
    next = coder.decodeObject<Record>("next");
    children = coder.decodeArray<Record>("children");
    coder.decodeDate("date");
    coder.decodeData("data");
    coder.decodeBool("flag");
    coder.decodeDictionary<Record>("map");
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Logger::shared().removeAllSinks();
  ArchiveClassRegistry::shared().registerClass<Record>("QXRecord");
  ArchiveClassRegistry::shared().configureKeyedArchiverFor("QXRecord", "QX");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes bytes(data, data + size);
  if (auto value = KeyedUnarchiver::unarchivedValueWithData(bytes)) {
    if (auto again = KeyedArchiver::archivedDataWithRootValue(*value)) {
      auto reread = KeyedUnarchiver::unarchivedValueWithData(*again);
      // NaN is the one value that is not equal to itself.
      if (!reread || (*reread != *value && value->description().find("nan") == std::string::npos)) {
        std::fprintf(stderr, "read: %s\nread again: %s\n", value->description().c_str(),
                     reread ? reread->description().c_str() : "(failed)");
        std::abort();
      }
    }
  }
  if (auto record = KeyedUnarchiver::unarchivedObjectWithData<Record>(bytes)) {
    if (auto again = KeyedArchiver::archivedDataWithRootObject(record)) {
      if (!KeyedUnarchiver::unarchivedObjectWithData<Record>(*again)) std::abort();
    }
  }
  KeyedUnarchiver::unarchivedArrayWithData<Record>(bytes);
  return 0;
}
