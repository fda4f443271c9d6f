/*
 * Tests the static helpers in Utils: percent-encoding, host and socket-address parsing and
 * formatting, email validation, identifiers, hex output, alerts, text measuring and archive
 * class-name mapping. It also tests the typed lookups in ValueAccessors. Logger and the alert
 * display are shared by the whole process, so tests that install a capturing sink or a presenter
 * remove it again at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>
#include <thread>

#include "core/util/Utils.h"
#include "core/util/ValueAccessors.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/archive/ArchiveClassRegistry.h"
#include "support/CapturingLogSink.h"

namespace quorlane {
namespace {

TEST(UtilsTest, PercentEncoding) {
  // Letters, digits and "-._~" pass through; every other byte becomes %XX, so '/' turns into %2F.
  EXPECT_EQ(Utils::RFC3986EncodeString("a b&c/d~e-f.g_h"), "a%20b%26c%2Fd~e-f.g_h");
  // Multi-byte UTF-8 is encoded byte by byte, with upper-case hex digits.
  EXPECT_EQ(Utils::RFC3986EncodeString("\xc3\xa9+"), "%C3%A9%2B");
}

TEST(UtilsTest, Addresses) {
  // A host is returned only for a "host:port" form or an http URL with a port; a bare host, an
  // address with several colons, https and an empty host give none.
  const std::pair<const char*, std::optional<std::string>> hosts[] = {
      {"192.168.1.5:9100", "192.168.1.5"},
      {"http://printer.local:631/ipp/print", "printer.local"},
      {"printer.local", std::nullopt},
      {"fe80::1:631", std::nullopt},
      {"https://printer.local:631/ipp", std::nullopt},
      {"http://", std::nullopt},
  };
  for (const auto& [address, host] : hosts) EXPECT_EQ(Utils::hostOfAddress(address), host) << address;

  auto sink = test::CapturingLogSink::install();
  auto bytes = Utils::sockaddrFromAddress("127.0.0.1:9100");
  ASSERT_TRUE(bytes);
  ASSERT_EQ(bytes->size(), sizeof(sockaddr_in));
  sockaddr_in address;
  // The result is the raw bytes of a sockaddr_in, copied into an aligned struct instead of cast.
  std::memcpy(&address, bytes->data(), sizeof address);
  EXPECT_EQ(address.sin_family, AF_INET);
  EXPECT_EQ(Utils::sockaddrToString(&address), "127.0.0.1:9100");
  EXPECT_EQ(Utils::sockaddrToString(nullptr), std::nullopt);
  // "localhost" resolves to ::1 too; only the IPv4 answer is of use.
  auto local = Utils::sockaddrFromHost("localhost", 631);
  ASSERT_TRUE(local);
  std::memcpy(&address, local->data(), sizeof address);
  EXPECT_EQ(Utils::sockaddrToString(&address), "127.0.0.1:631");

  // Input with no port, or with two colons, is refused; the second case logs the format error.
  for (const char* bad : {"127.0.0.1", "a:b:c"}) EXPECT_FALSE(Utils::sockaddrFromAddress(bad)) << bad;
  EXPECT_TRUE(sink->contains("error: unexpected address format a:b:c"));
  // The reserved .invalid name never resolves, so the lookup fails and its failure is logged.
  EXPECT_FALSE(Utils::sockaddrFromHost("no-such-host.invalid", 80));
  EXPECT_TRUE(sink->contains("getaddrinfo failed"));
  Logger::shared().removeAllSinks();
}

TEST(UtilsTest, EmailAddresses) {
  for (const char* good : {"a@b.c", "First.Last+tag@mail.example.com", "x_y-z@a-b.co.uk", "A@B.CD"}) {
    EXPECT_TRUE(Utils::validateEmail(good)) << good;
  }
  for (const char* bad : {"", "a@b", "a..b@c.d", ".a@b.c", "a@b.c.", "a@b@c.d", "a@.b.c", "a b@c.d", "a@b..c",
                          "@b.c", "\xc3\xa9@b.c"}) {
    EXPECT_FALSE(Utils::validateEmail(bad)) << bad;
  }
}

TEST(UtilsTest, IdentifiersAndHex) {
  auto id = Utils::uniqueDeviceId();
  // 36 characters is the length of a hyphenated UUID in text form.
  EXPECT_EQ(id.size(), 36u);
  EXPECT_EQ(Utils::uniqueDeviceId(), id) << "stable on this machine";
  EXPECT_NE(Utils::GUID(), Utils::GUID());
  EXPECT_EQ(Utils::GUID().size(), 36u);
  // Each byte is written as two lower-case hex digits and a space, with the trailing space kept.
  EXPECT_EQ(Utils::NSDataToHex(Bytes{1, 171}), "01 ab ");
  EXPECT_EQ(Utils::NSDataToHex(Bytes{}), "");
}

TEST(UtilsTest, HexDump) {
  Bytes data;
  // Bytes 0 to 19, except that byte 17 is 'A', so exactly one printable character appears in the
  // text column.
  for (int i = 0; i < 20; ++i) data.push_back(static_cast<uint8_t>(i == 17 ? 'A' : i));
  std::ostringstream out;
  Utils::logData(data, 1000, out);
  // Each row is the offset, 16 bytes as "xx " padded to 48 characters, and the bytes as text with
  // '.' for unprintable ones; the second row's 4 bytes use 12 characters plus 36 spaces.
  EXPECT_EQ(out.str(),
            "00000000 | 00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f | ................\n"
            "00000016 | 10 41 12 13" + std::string(36, ' ') + " | .A..\n");
  std::ostringstream limited, empty;
  // A limit of 2 prints only the first two bytes, 6 characters plus 42 spaces of padding.
  Utils::logData(data, 2, limited);
  EXPECT_EQ(limited.str(), "00000000 | 00 01" + std::string(42, ' ') + " | ..\n");
  Utils::logData(Bytes{}, 1000, empty);
  EXPECT_EQ(empty.str(), "zero length data\n");
}

// Records each alert as "title|message|button" so a test can compare what was shown.
struct Presenter : AlertDisplay {
  std::vector<std::string> shown;
  void showAlert(const std::string& title, const std::string& message, const std::string& button) override {
    shown.push_back(title + "|" + message + "|" + button);
  }
};

TEST(UtilsTest, AlertsGoToThePresenterOrTheLog) {
  auto sink = test::CapturingLogSink::install();
  // With no display set, the alert text goes to the log instead.
  Utils::alert("nobody shows this", "Title");
  EXPECT_TRUE(sink->contains("nobody shows this"));

  auto presenter = std::make_shared<Presenter>();
  Utils::setAlertDisplay(presenter);
  // Raised from another thread, the alert is queued on the main run loop, so the presenter sees
  // nothing until runPending runs; it also logs at Error level.
  std::thread([] { Utils::alertError("Printer error"); }).join();
  EXPECT_TRUE(presenter->shown.empty()) << "shown from the main queue";
  RunLoop::main().runPending();
  EXPECT_EQ(presenter->shown, std::vector<std::string>{"Error|Printer error|OK"});
  auto messages = sink->messages();
  EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const LogMessage& m) {
    return m.level == LogLevel::Error && m.text == "Alert error: Printer error";
  }));
  // Clears the shared display so later tests see none again.
  Utils::setAlertDisplay(nullptr);
  Logger::shared().removeAllSinks();
}

TEST(UtilsTest, TextSizes) {
  EXPECT_EQ(Utils::textSize("", {100, 100}, gfx::Font::system(12), gfx::LineBreakMode::WordWrap), gfx::Size{});
  auto one = Utils::textSize("Word", {1000, 1000}, gfx::Font::system(12), gfx::LineBreakMode::WordWrap);
  auto wrapped = Utils::textSize("Word word word word word word", {60, 1000}, gfx::Font::system(12),
                                 gfx::LineBreakMode::WordWrap);
  // The width is rounded up to a whole number.
  EXPECT_EQ(one.width, std::ceil(one.width));
  // More than twice one line's height means the text wrapped onto at least three lines within the
  // width of 60.
  EXPECT_GT(wrapped.height, one.height * 2) << "wraps within the width";
  EXPECT_LE(wrapped.width, 60);
  // Arguments are width 60 and a height limit of 20, which the result must not exceed.
  auto capped = Utils::getTextSize("Word word word word word word", 60, 20);
  EXPECT_LE(capped.height, 20);
  // Each dimension is rounded up: 1.2 becomes 2, while 3.0 stays 3.
  EXPECT_EQ(Utils::ceilForSize({1.2, 3.0}), (gfx::Size{2, 3}));
}

TEST(UtilsTest, ArchiveNameMapping) {
  auto sink = test::CapturingLogSink::install();
  // With prefix "HX", "HXWidget" maps to "Widget"; "Widget" lacks the prefix and is skipped, and
  // both outcomes are logged.
  Utils::configureKeyedArchiverFor("HXWidget", "HX");
  Utils::configureKeyedArchiverFor("Widget", "HX");
  EXPECT_TRUE(sink->contains("NSCoder: map HXWidget to Widget"));
  EXPECT_TRUE(sink->contains("NSCoder: skip Widget - no HX prefix found!"));
  Logger::shared().removeAllSinks();
}

TEST(ValueAccessorsTest, TypedAccessAnswersNoneOnMismatch) {
  ValueArray array{ValueDict{{"k", "v"}}, ValueArray{1}, "text", 5};
  EXPECT_TRUE(dictionaryAtIndex(array, 0));
  EXPECT_TRUE(arrayAtIndex(array, 1));
  EXPECT_EQ(*stringAtIndex(array, 2), "text");
  EXPECT_FALSE(stringAtIndex(array, 3));
  // Indexes -1 and 4 are out of range and give none instead of failing.
  EXPECT_FALSE(dictionaryAtIndex(array, -1));
  EXPECT_FALSE(dictionaryAtIndex(array, 4));
  // The first element that passes the test is returned; 5 is the only int64 here.
  EXPECT_EQ(*objectPassingTest(array, [](const Value& v) { return v.is<int64_t>(); }), Value(5));
  EXPECT_FALSE(objectPassingTest(array, [](const Value& v) { return v.is<Date>(); }));

  // The value 18446744073709551615 is above the int64 range, so it is read back as a double.
  auto dict = dictionaryWithData(R"({"name": "HP", "count": 3, "big": 18446744073709551615, "list": [true, null],
                                     "inner": {"x": 1.5}})");
  ASSERT_TRUE(dict);
  EXPECT_EQ(*stringForKey(*dict, "name"), "HP");
  EXPECT_EQ(*numberForKey(*dict, "count"), Value(3));
  EXPECT_FALSE(numberForKey(*dict, "name"));
  EXPECT_FALSE(stringForKey(*dict, "missing"));
  // A JSON null becomes a null Value inside the array.
  EXPECT_EQ(*arrayForKey(*dict, "list"), (ValueArray{true, nullptr}));
  EXPECT_EQ(*numberForKey(*dictionaryForKey(*dict, "inner"), "x"), Value(1.5));
  EXPECT_TRUE(numberForKey(*dict, "big")->is<double>());

  // A top-level array, a cut-off object, non-JSON text and very deep nesting, bare or inside an
  // object, all give none.
  for (std::string bad : {std::string("[1, 2]"), std::string("{\"a\": "), std::string("not json"),
                          std::string(100000, '[') + std::string(100000, ']'),
                          "{\"a\":" + std::string(1000, '[') + std::string(1000, ']') + "}"}) {
    EXPECT_FALSE(dictionaryWithData(bad)) << bad.substr(0, 20);
  }
}

}  // namespace
}  // namespace quorlane
