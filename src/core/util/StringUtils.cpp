/*
 * Lenient conversions of text to numbers and truth values, plus small string tests. The number
 * parsers skip leading blanks and a sign, stop at the first non-digit and saturate instead of
 * overflowing.
 */
#include "core/util/StringUtils.h"

#include <limits>

#include "platform/foundation/TextCase.h"

namespace quorlane {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
// Skips the leading blanks and an optional sign; answers whether it was "-".
bool skipBlanksAndSign(std::string_view& text) {
  size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  text.remove_prefix(i);
  return negative;
}

}  // namespace

int64_t integerValue(std::string_view text) {
  bool negative = skipBlanksAndSign(text);
  // Accumulate towards the negative side, which holds one more value.
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  int64_t value = 0;
  for (char c : text) {
    if (!isDigit(c)) break;
    int digit = c - '0';
    // This is true exactly when value * 10 - digit would fall below the minimum; the division
    // truncates towards zero, which is the ceiling for these negative values. On overflow the
    // result stays at the minimum.
    if (value < (kMin + digit) / 10) {
      value = kMin;
      break;
    }
    value = value * 10 - digit;
  }
  if (negative) return value;
  // The negated minimum has no int64 value, so a positive overflow such as "9223372036854775808"
  // answers the maximum. Text without digits gives 0.
  return value == kMin ? std::numeric_limits<int64_t>::max() : -value;
}

int32_t intValue(std::string_view text) {
  int64_t value = integerValue(text);
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

bool boolValue(std::string_view text) {
  skipBlanksAndSign(text);
  // Leading zeros are skipped, so "007" is true while "000" and "" are false. The sign is ignored,
  // so "-1" is true.
  size_t i = 0;
  while (i < text.size() && text[i] == '0') ++i;
  if (i == text.size()) return false;
  char c = text[i];
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

std::string fromCString(const char* text) { return text ? std::string(text) : std::string(); }

bool containsString(std::string_view text, std::string_view needle) {
  // An empty needle never counts as contained.
  return !needle.empty() && text.find(needle) != std::string_view::npos;
}

bool caseInsensitiveEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lowercase(a[i]) != lowercase(b[i])) return false;
  }
  return true;
}

}  // namespace quorlane
