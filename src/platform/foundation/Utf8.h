#pragma once
// Where a UTF-8 text may be cut: between two characters, never inside one,
// so what is kept of a name or a line still decodes whole; and what shows
// the cut.

#include <cstddef>
#include <string_view>

namespace quorlane {

// What ends a text that was cut.
inline constexpr std::string_view kEllipsis = "\u2026";

// The longest length of `text`, at most `bytes`, that ends between two characters.
constexpr size_t utf8CutLength(std::string_view text, size_t bytes) {
  if (text.size() <= bytes) return text.size();
  while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
  return bytes;
}

}  // namespace quorlane
