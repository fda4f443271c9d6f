/*
 * These tests cover a keyed archive written by KeyedArchiver and read by KeyedUnarchiver. Plain
 * value trees and objects of registered Coding classes are round-tripped and also checked against
 * an independent reader and writer run through python3. Classes are registered by name in the
 * shared ArchiveClassRegistry, and a configured prefix is left out of the stored class names. The
 * first decoding mismatch fails the whole archive: finishDecoding reports it and no later read
 * answers a value. Damaged, truncated, cyclic or deeply nested input must give an error, never a
 * crash.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>

#include "platform/foundation/archive/ArchiveClassRegistry.h"
#include "platform/foundation/archive/KeyedArchiver.h"
#include "platform/foundation/archive/KeyedUnarchiver.h"
#include "support/SourceTree.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

// Runs the independent plistlib reader and writer; answers its output.
std::string plistlib(const std::string& mode, const std::filesystem::path& file) {
  // The script path comes from the source tree, and the file name is single-quoted for the shell.
  // mode selects the script's action: write, read, cycle or deep.
  std::string command = std::string("python3 ") + test::sourceDir() +
                        "/tests/platform/foundation/archive/keyed_archive_check.py " + mode + " '" + file.string() + "'";
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  // When the process cannot start, an empty string is answered, so the JSON parse or file read
  // that follows fails the test.
  if (!pipe) return out;
  char buffer[4096];
  // Reading until fread gives 0 keeps output of any length. pclose must then report 0, so a
  // failing script is reported along with its command.
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  EXPECT_EQ(pclose(pipe), 0) << command;
  return out;
}

Bytes readBytes(const std::filesystem::path& file) {
  auto text = test::readFile(file);
  return Bytes(text.begin(), text.end());
}

void writeBytes(const std::filesystem::path& file, const Bytes& bytes) {
  test::writeFile(file, std::string(bytes.begin(), bytes.end()));
}

// What the fixture of the independent writer holds.
Value settingsLikeTree() {
  // Covers every kind of Value: bools, small, negative and 2^40 integers, a real, non-ASCII and
  // empty strings, a Date with a fractional part, raw bytes, null, nested arrays and a dictionary
  // of arrays.
  return ValueDict{
      {"displayedWelcome", true},
      {"gallerySortAZ", false},
      {"imapPort", 993},
      {"imapSecurity", 0},
      {"imapHost", "mail.example.test"},
      {"qfbServer", "print.example.test"},
      {"negative", -42},
      {"large", int64_t{1} << 40},
      {"ratio", 0.25},
      {"unicode", "Gr\u00fc\u00dfe \u2713 \U0001F5A8"},
      {"empty", ""},
      {"promoRequestDate", Date{700000000.5}},
      {"facebookImage", Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0x00, 0xff}},
      {"nothing", nullptr},
      {"webFavorites", ValueArray{ValueArray{"http://a.test/", "A"}, ValueArray{"http://b.test/", "B"}}},
      {"windowsLogins", ValueDict{{"server", ValueArray{"user", "domain"}}}},
  };
}

TEST(KeyedArchiveTest, ValueTreesMatchAnIndependentReaderAndWriter) {
  test::TempDir dir;
  // An archive of the other writer loads as the same tree...
  plistlib("write", dir / "theirs.archive");
  std::string error;
  auto theirs = KeyedUnarchiver::unarchivedValueWithData(readBytes(dir / "theirs.archive"), &error);
  ASSERT_TRUE(theirs) << error;
  EXPECT_EQ(*theirs, settingsLikeTree()) << theirs->description();

  // ...and ours reads there as the same content.
  auto ours = KeyedArchiver::archivedDataWithRootValue(settingsLikeTree(), &error);
  ASSERT_TRUE(ours) << error;
  writeBytes(dir / "ours.archive", *ours);
  // The reader prints data as {"$data": hex} and dates as {"$date": seconds}, so those kinds are
  // compared as well.
  auto json = nlohmann::json::parse(plistlib("read", dir / "ours.archive"));
  EXPECT_EQ(json, nlohmann::json::parse(R"({
    "displayedWelcome": true, "empty": "", "facebookImage": {"$data": "89504e470d0a1a0a00ff"},
    "gallerySortAZ": false, "imapHost": "mail.example.test", "imapPort": 993, "imapSecurity": 0,
    "large": 1099511627776, "negative": -42, "nothing": null, "promoRequestDate": {"$date": 700000000.5},
    "qfbServer": "print.example.test", "ratio": 0.25, "unicode": "Gr\u00fc\u00dfe \u2713 \ud83d\udda8",
    "webFavorites": [["http://a.test/", "A"], ["http://b.test/", "B"]],
    "windowsLogins": {"server": ["user", "domain"]}})"));
  EXPECT_EQ(KeyedUnarchiver::unarchivedValueWithData(*ours), settingsLikeTree());
}

// Decoders fall back to defaults with value_or, because an absent key answers none rather than an
// error.
struct Tray : Coding {
  std::string name;
  int32_t number = 0;
  void encodeWithCoder(KeyedArchiver& coder) const override {
    coder.encodeString("name", name);
    coder.encodeInt("number", number);
  }
  void initWithCoder(KeyedUnarchiver& coder) override {
    name = coder.decodeString("name").value_or("");
    number = coder.decodeInt32("number").value_or(0);
  }
};

struct Device : Coding {
  std::string title;
  std::optional<std::string> note;
  int64_t serial = 0;
  double dpi = 0;
  bool online = false;
  std::optional<Date> seen;
  std::optional<Bytes> blob;
  Value extras;
  std::shared_ptr<Tray> preferred;
  std::vector<std::shared_ptr<Tray>> trays;
  std::map<std::string, std::shared_ptr<Tray>> byName;
  std::shared_ptr<Device> peer;
  // Called first by initWithCoder when set: lets a test read as a record would.
  static inline std::function<void(KeyedUnarchiver&)> probe;

  void encodeWithCoder(KeyedArchiver& coder) const override {
    coder.encodeString("title", title);
    coder.encodeString("note", note);
    coder.encodeInt("serial", serial);
    coder.encodeDouble("dpi", dpi);
    coder.encodeBool("online", online);
    coder.encodeDate("seen", seen);
    coder.encodeData("blob", blob);
    coder.encodeValue("$extras", extras);
    coder.encodeObject("preferred", preferred);
    coder.encodeArray("trays", trays);
    coder.encodeDictionary("byName", byName);
    coder.encodeObject("peer", peer);
  }
  void initWithCoder(KeyedUnarchiver& coder) override {
    // With a probe set, the probe's reads are the only ones made from inside the object.
    if (probe) return probe(coder);
    title = coder.decodeString("title").value_or("");
    note = coder.decodeString("note");
    serial = coder.decodeInt("serial").value_or(0);
    dpi = coder.decodeDouble("dpi").value_or(0);
    online = coder.decodeBool("online").value_or(false);
    seen = coder.decodeDate("seen");
    blob = coder.decodeData("blob");
    extras = coder.decodeValue("$extras").value_or(Value());
    preferred = coder.decodeObject<Tray>("preferred");
    trays = coder.decodeArray<Tray>("trays").value_or(std::vector<std::shared_ptr<Tray>>{});
    byName = coder.decodeDictionary<Tray>("byName").value_or(std::map<std::string, std::shared_ptr<Tray>>{});
    peer = coder.decodeObject<Device>("peer");
  }
};

// Stands for any class that was never registered.
struct Stranger : Coding {
  void encodeWithCoder(KeyedArchiver&) const override {}
  void initWithCoder(KeyedUnarchiver&) override {}
};

class KeyedObjectArchiveTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto& registry = ArchiveClassRegistry::shared();
    // Configuring a prefix works before or after registering the class: HXDevice is configured
    // first, HXTray afterwards.
    registry.configureKeyedArchiverFor("HXDevice", "HX");
    registry.registerClass<Device>("HXDevice");
    registry.registerClass<Tray>("HXTray");
    registry.configureKeyedArchiverFor("HXTray", "HX");
  }

  static std::shared_ptr<Device> sample() {
    auto a4 = std::make_shared<Tray>();
    a4->name = "Upper";
    a4->number = 1;
    auto b5 = std::make_shared<Tray>();
    b5->name = "Lower";
    b5->number = -2;
    auto device = std::make_shared<Device>();
    device->title = "Office \u2013 2nd floor";
    device->serial = -7;
    device->dpi = 600.5;
    device->online = true;
    device->seen = Date{12345.25};
    device->blob = Bytes{1, 2, 3};
    device->extras = ValueArray{"x", 1, nullptr};
    device->preferred = a4;
    device->trays = {a4, b5};
    // a4 is reached three times, through preferred, trays and byName, to show it is archived once
    // and decoded as one shared object. peer is a second Device left at its defaults.
    device->byName = {{"upper", a4}};
    device->peer = std::make_shared<Device>();
    device->peer->title = "Peer";
    return device;
  }
};

TEST_F(KeyedObjectArchiveTest, ObjectsRoundTripWithSharedReferencesAndMappedNames) {
  std::string error;
  auto bytes = KeyedArchiver::archivedDataWithRootArray(std::vector{sample()}, &error);
  ASSERT_TRUE(bytes) << error;
  // unarchivedArrayWithData answers the root vector as shared pointers of the requested class, or
  // none with an error.
  auto devices = KeyedUnarchiver::unarchivedArrayWithData<Device>(*bytes, &error);
  ASSERT_TRUE(devices) << error;
  ASSERT_EQ(devices->size(), 1u);
  auto& device = *devices->front();
  EXPECT_EQ(device.title, "Office \u2013 2nd floor");
  EXPECT_FALSE(device.note);
  EXPECT_EQ(device.serial, -7);
  EXPECT_EQ(device.dpi, 600.5);
  EXPECT_TRUE(device.online);
  EXPECT_EQ(device.seen, Date{12345.25});
  EXPECT_EQ(device.blob, (Bytes{1, 2, 3}));
  EXPECT_EQ(device.extras, Value(ValueArray{"x", 1, nullptr}));
  ASSERT_EQ(device.trays.size(), 2u);
  EXPECT_EQ(device.trays[1]->number, -2);
  EXPECT_EQ(device.preferred, device.trays[0]) << "one object, referenced twice";
  EXPECT_EQ(device.byName.at("upper"), device.trays[0]);
  EXPECT_EQ(device.peer->title, "Peer");
  EXPECT_FALSE(device.peer->peer);

  // The independent reader sees the short class names and the stored keys.
  test::TempDir dir;
  writeBytes(dir / "devices.archive", *bytes);
  auto json = nlohmann::json::parse(plistlib("read", dir / "devices.archive"));
  ASSERT_EQ(json.size(), 1u);
  EXPECT_EQ(json[0]["$class"], "Device");
  EXPECT_EQ(json[0]["$classes"], nlohmann::json({"Device", "NSObject"}));
  EXPECT_EQ(json[0]["serial"], -7);
  EXPECT_EQ(json[0]["$$extras"], nlohmann::json({"x", 1, nullptr})) << "keys starting with $ are escaped";
  // An absent optional string is stored as null rather than left out.
  EXPECT_EQ(json[0]["note"], nullptr);
  EXPECT_EQ(json[0]["trays"][1]["$class"], "Tray");
}

TEST_F(KeyedObjectArchiveTest, MismatchesAndUnknownClassesFailTheArchive) {
  auto bytes = *KeyedArchiver::archivedDataWithRootObject(sample());
  struct Case {
    const char* name;
    std::function<void(KeyedUnarchiver&)> read;
    const char* error;
  };
  // Each case reads one key of the sample with a decoder of the wrong kind. Where shown, the error
  // names both kinds, for example a HXDevice found where a HXTray was asked for.
  const Case cases[] = {
      {"string read as a number", [](auto& c) { c.decodeInt("title"); }, "is not an integer"},
      {"number read as a string", [](auto& c) { c.decodeString("serial"); }, "is not a string"},
      {"date read as data", [](auto& c) { c.decodeData("seen"); }, "is not data"},
      {"object of another class", [](auto& c) { c.template decodeObject<Tray>("peer"); }, "is a HXDevice, not a HXTray"},
      {"object read as a plain value", [](auto& c) { c.decodeValue("preferred"); }, "where a plain value"},
      {"array read as a dictionary", [](auto& c) { c.template decodeDictionary<Tray>("trays"); }, "is not a dictionary"},
      {"inline number read as an object", [](auto& c) { c.template decodeObject<Tray>("serial"); }, "in place of"},
  };
  for (const auto& c : cases) {
    // Read from inside the root object, as initWithCoder would.
    Device::probe = c.read;
    KeyedUnarchiver unarchiver(bytes);
    // Decoding "root" calls Device::initWithCoder and so the probe. Its failed read makes the
    // whole decode answer none.
    EXPECT_FALSE(unarchiver.decodeObject<Device>("root")) << c.name;
    Device::probe = nullptr;
    std::string error;
    EXPECT_FALSE(unarchiver.finishDecoding(&error)) << c.name;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    // Once an error is recorded, no read answers a value, even one for the valid title key.
    EXPECT_FALSE(unarchiver.decodeString("title")) << "nothing reads after a failure";
  }

  // Absent keys and nil are none, never an error.
  KeyedUnarchiver unarchiver(bytes);
  EXPECT_FALSE(unarchiver.decodeInt("missing"));
  EXPECT_FALSE(unarchiver.decodeObject<Device>("missing"));
  EXPECT_TRUE(unarchiver.decodeObject<Device>("root"));
  EXPECT_TRUE(unarchiver.finishDecoding());

  std::string error;
  // Archiving an instance of a class that was never registered fails with a "not registered"
  // error.
  auto strangers = KeyedArchiver::archivedDataWithRootObject(std::make_shared<Stranger>(), &error);
  EXPECT_FALSE(strangers);
  EXPECT_NE(error.find("not registered"), std::string::npos) << error;
}

TEST_F(KeyedObjectArchiveTest, EncodingProblemsFailTheWholeArchive) {
  auto loop = sample();
  // A cycle of root, then peer, then root again fails with "refers to itself". The link is cut
  // afterwards so the shared_ptr cycle does not keep both devices alive.
  loop->peer->peer = loop;
  std::string error;
  EXPECT_FALSE(KeyedArchiver::archivedDataWithRootObject(loop, &error));
  EXPECT_NE(error.find("refers to itself"), std::string::npos) << error;
  loop->peer->peer = nullptr;

  // A string with an embedded NUL, or one with bytes that are not valid UTF-8, cannot be archived,
  // and the error names the cause.
  EXPECT_FALSE(KeyedArchiver::archivedDataWithRootValue(Value(std::string("a\0b", 3)), &error));
  EXPECT_NE(error.find("NUL"), std::string::npos) << error;
  EXPECT_FALSE(KeyedArchiver::archivedDataWithRootValue(Value(ValueArray{"ht\x8c\x97p"}), &error));
  EXPECT_NE(error.find("UTF-8"), std::string::npos) << error;
}

TEST_F(KeyedObjectArchiveTest, DamagedFilesGiveAnErrorNeverACrash) {
  test::TempDir dir;
  plistlib("cycle", dir / "cycle.archive");
  plistlib("deep", dir / "deep.plist");
  auto plainPlist = *KeyedArchiver::archivedDataWithRootValue(Value(1));
  plainPlist[plainPlist.size() / 2] ^= 0xff;

  const std::pair<const char*, Bytes> files[] = {
      {"empty", {}},
      {"text", {'h', 'e', 'l', 'l', 'o'}},
      {"array contains itself", readBytes(dir / "cycle.archive")},
      {"200000 nested arrays", readBytes(dir / "deep.plist")},
  };
  auto notUtf8 = *KeyedArchiver::archivedDataWithRootValue(Value("http://a.test/"));
  // std::end of the literal includes its terminating NUL, so stepping back one byte searches just
  // the four letters. Writing at[2] then puts a byte above 127 where the first 't' was.
  auto at = std::search(notUtf8.begin(), notUtf8.end(), std::begin("http"), std::end("http") - 1);
  ASSERT_NE(at, notUtf8.end());
  at[2] = 0x8c;

  std::string utf8Error;
  EXPECT_FALSE(KeyedUnarchiver::unarchivedValueWithData(notUtf8, &utf8Error)) << "ASCII string with a byte above 127";
  EXPECT_NE(utf8Error.find("UTF-8"), std::string::npos) << utf8Error;
  for (const auto& [name, bytes] : files) {
    std::string error;
    EXPECT_FALSE(KeyedUnarchiver::unarchivedValueWithData(bytes, &error)) << name;
    EXPECT_FALSE(error.empty()) << name;
  }

  // Every truncation and every flipped byte of a real archive: an error or a
  // value, never a crash (the sanitizer build watches for the rest).
  auto good = *KeyedArchiver::archivedDataWithRootArray(std::vector{sample()});
  // Every prefix, from empty up to one byte short of the whole archive, must fail.
  for (size_t length = 0; length < good.size(); ++length) {
    Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length));
    EXPECT_FALSE(KeyedUnarchiver::unarchivedArrayWithData<Device>(cut)) << length;
  }
  for (size_t i = 0; i < good.size(); ++i) {
    // Each byte is flipped in its lowest bit and in all its bits. The results go unchecked,
    // because a decode that returns at all is what counts.
    for (uint8_t flip : {0x01, 0xff}) {
      Bytes bad = good;
      bad[i] ^= flip;
      KeyedUnarchiver::unarchivedArrayWithData<Device>(bad);
      KeyedUnarchiver::unarchivedValueWithData(bad);
    }
  }
}

}  // namespace
}  // namespace quorlane
