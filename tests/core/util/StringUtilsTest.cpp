/*
 * Tests the text helpers in StringUtils: integer parsing with clamping, boolean parsing, and small
 * string queries. integerValue reads an optional sign and digits after leading whitespace and
 * stops at the first other character. It gives 0 when no digits follow and clamps values that
 * overflow to the type's range.
 */
#include <gtest/gtest.h>

#include "core/util/StringUtils.h"

namespace quorlane {
namespace {

TEST(StringUtilsTest, TextToNumber) {
  const std::pair<const char*, int64_t> cases[] = {
      {"42", 42},     {"  \t\n-17x", -17}, {"+0007", 7},   {"", 0},        {"abc", 0},
      {"- 5", 0},     {"3.9", 3},          {"1e3", 1},     {"--1", 0},     {"9223372036854775808", INT64_MAX},
      {"-9223372036854775808", INT64_MIN}, {"-99999999999999999999", INT64_MIN},
  };
  for (auto [text, value] : cases) EXPECT_EQ(integerValue(text), value) << text;
  // intValue clamps to the 32-bit range, one past each end here.
  EXPECT_EQ(intValue("2147483648"), INT32_MAX);
  EXPECT_EQ(intValue("-2147483649"), INT32_MIN);
  EXPECT_EQ(intValue(" 300"), 300);
}

TEST(StringUtilsTest, TextToBoolean) {
  // These cases fit a rule: after blanks, an optional sign and zeros, a leading Y, y, T, t or a
  // digit from 1 to 9 means true.
  for (const char* yes : {"YES", "yes", "true", "T", "1", " +0009", "-1", "00y", "\n2"}) {
    EXPECT_TRUE(boolValue(yes)) << yes;
  }
  for (const char* no : {"", "NO", "false", "0", "000", "0.5", "-0", " x", "+", "- 1", "on"}) {
    EXPECT_FALSE(boolValue(no)) << no;
  }
}

TEST(StringUtilsTest, StringCategory) {
  EXPECT_EQ(fromCString(nullptr), "");
  EXPECT_EQ(fromCString("h\xc3\xa9"), "h\xc3\xa9");
  EXPECT_TRUE(containsString("printer", "int"));
  // An empty needle counts as not contained, even in an empty string.
  EXPECT_FALSE(containsString("printer", ""));
  EXPECT_FALSE(containsString("", ""));
  EXPECT_TRUE(caseInsensitiveEquals("HP LaserJet", "hp laserJET"));
  EXPECT_FALSE(caseInsensitiveEquals("abc", "abcd"));
}

}  // namespace
}  // namespace quorlane
