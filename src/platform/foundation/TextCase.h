#pragma once
// The one way the program folds letter case: ASCII letters only, so names,
// schemes, extensions and protocol words compare the same whatever the
// process's locale, and UTF-8 bytes pass through untouched.

#include <string>
#include <string_view>

namespace quorlane {

constexpr char lowercase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string lowercase(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = lowercase(c);
  return lowered;
}

}  // namespace quorlane
