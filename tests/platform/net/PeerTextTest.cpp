#include "platform/net/PeerText.h"

#include <gtest/gtest.h>

#include <glib.h>

namespace quorlane::net {
namespace {

TEST(PeerTextTest, ControlCharactersAndInvalidBytesNeverPass) {
  struct Case {
    std::string raw;
    std::string clean;
  } cases[] = {
      {"Office Laser", "Office Laser"},
      {"Caf\xC3\xA9 \xE2\x80\x93 2nd floor", "Caf\xC3\xA9 \xE2\x80\x93 2nd floor"},
      {"\x1B]0;owned\x07\x1B[2Jname", "]0;owned[2Jname"},      // terminal escapes lose their ESC and BEL
      {"line one\r\nline two\tend", "line one  line two end"},  // a log line stays one line
      {"C1\xC2\x9B" "31m and DEL\x7F", "C131m and DEL"},       // the 8-bit CSI is a control too
      {std::string("nul\0byte", 8), "nul\xEF\xBF\xBD" "byte"},
      {"bad \xFF\xFE utf-8", "bad \xEF\xBF\xBD\xEF\xBF\xBD utf-8"},
      // bidirectional controls are shown, not obeyed
      {"share\xE2\x80\xAE" "fdp.exe", "share<U+202E>fdp.exe"},
      {"\xE2\x80\x8Fname\xE2\x81\xA6", "<U+200F>name<U+2066>"},
      {"", ""},
  };
  for (auto& c : cases) EXPECT_EQ(PeerText::clean(c.raw), c.clean) << c.raw;
}

TEST(PeerTextTest, LongTextsAreCutAtACharacterBoundary) {
  EXPECT_EQ(PeerText::clean(std::string(300, 'a')).size(), PeerText::kMaxBytes);
  EXPECT_TRUE(PeerText::clean(std::string(300, 'a')).ends_with("\u2026"));
  EXPECT_EQ(PeerText::clean(std::string(255, 'a')), std::string(255, 'a')) << "a text that fits stays whole";

  // Two-byte letters with a limit that falls inside one of them.
  std::string umlauts;
  for (int i = 0; i < 20; ++i) umlauts += "\xC3\xBC";
  for (size_t limit : {8u, 9u, 10u, 11u}) {
    auto cut = PeerText::clean(umlauts, limit);
    EXPECT_LE(cut.size(), limit);
    EXPECT_TRUE(g_utf8_validate(cut.data(), static_cast<gssize>(cut.size()), nullptr)) << limit;
    EXPECT_TRUE(cut.ends_with("\u2026")) << limit;
  }
  EXPECT_EQ(PeerText::clean("abcdef", 2), "") << "no room even for the ellipsis";
}

}  // namespace
}  // namespace quorlane::net
