#pragma once
// Text helpers shared by the records, replies and screens: the one way text
// from XML replies and settings becomes a number or a flag, and the small
// string operations the rest of the program relies on.

#include <cstdint>
#include <string>
#include <string_view>

namespace quorlane {

// Leading blanks (spaces, tabs, line breaks), an optional sign and decimal
// digits; 0 when there are no digits. Whatever follows the digits is ignored,
// and values beyond the type's range stop at its limit.
int32_t intValue(std::string_view text);
int64_t integerValue(std::string_view text);

// True when, after leading blanks, an optional sign and leading zeros, the
// text begins with Y, y, T, t or a digit 1 to 9.
bool boolValue(std::string_view text);

// A string from NUL-terminated UTF-8; empty for a null pointer.
std::string fromCString(const char* text);
// An empty needle never occurs.
bool containsString(std::string_view text, std::string_view needle);
// Equal when compared without regard to ASCII letter case.
bool caseInsensitiveEquals(std::string_view a, std::string_view b);

}  // namespace quorlane
