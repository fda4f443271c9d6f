#include <gtest/gtest.h>

#include <random>

#include "core/util/Base64.h"

namespace quorlane {
namespace {

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

TEST(Base64Test, EncodesWithPadding) {
  EXPECT_FALSE(Base64::encodeBase64WithData(Bytes{}));
  EXPECT_FALSE(Base64::encodeBase64WithString(""));
  EXPECT_EQ(Base64::encodeBase64WithString("f"), "Zg==");
  EXPECT_EQ(Base64::encodeBase64WithString("fo"), "Zm8=");
  EXPECT_EQ(Base64::encodeBase64WithString("foo"), "Zm9v");
  EXPECT_EQ(Base64::encodeBase64WithString("foobar"), "Zm9vYmFy");
  EXPECT_EQ(Base64::encodeBase64WithData(Bytes{0xfb, 0xff, 0xbf}), "+/+/");
}

TEST(Base64Test, DecodesTheRulesOfTheFormat) {
  struct Case {
    const char* text;
    std::optional<std::string> bytes;
  };
  const Case cases[] = {
      {"", ""},
      {"Zm9vYmFy", "foobar"},
      {"Zg==", "f"},
      {"Zm8=", "fo"},
      {"Zm8", "fo"},                          // padding is optional
      {" Zm9v\r\nYm\tFy\f", "foobar"},       // wrapped text
      {"Zm==9v", "foo"},                       // padding mid-text is skipped, the group goes on
      {"Zm9vY", "foo"},                       // a lone last character adds no byte
      {"Zm9vY=", std::nullopt},               // ... but may not be padded
      {"Zm9vY==", std::nullopt},
      {"Zm9vY= ", std::nullopt},
      {"Zm9v\vYmFy", std::nullopt},           // vertical tab is no blank
      {"Zm9v-mFy", std::nullopt},
      {"Zm9v\xc3\xa9", std::nullopt},
      {"====", ""},
  };
  for (const auto& c : cases) {
    auto decoded = Base64::decodeBase64WithString(c.text);
    if (!c.bytes) {
      EXPECT_FALSE(decoded) << c.text;
    } else {
      EXPECT_EQ(decoded, bytesOf(*c.bytes)) << c.text;
    }
  }
}

TEST(Base64Test, RoundTripsEveryLengthAndAlignment) {
  std::mt19937 random(7);
  for (size_t size = 1; size < 70; ++size) {
    Bytes data(size);
    for (auto& b : data) b = static_cast<uint8_t>(random());
    auto text = *Base64::encodeBase64WithData(data);
    EXPECT_EQ(Base64::decodeBase64WithString(text), data);
    // Breaking lines at odd places moves the fast path off its alignment.
    std::string wrapped;
    for (size_t i = 0; i < text.size(); ++i) wrapped += (i % 7 == 3 ? "\n" : "") + std::string(1, text[i]);
    EXPECT_EQ(Base64::decodeBase64WithString(wrapped), data) << wrapped;
  }
}

}  // namespace
}  // namespace quorlane
