#pragma once
// A range of a text counted in UTF-16 code units, as edit callbacks report it.

#include <cstddef>
#include <string>

namespace quorlane::ui {

struct TextRange {
  size_t location = 0;
  size_t length = 0;
  bool operator==(const TextRange&) const = default;
};

// UTF-16 length of a UTF-8 text.
size_t utf16Length(const std::string& text);
// Byte offset in `text` of the UTF-16 offset `units` (clamped to the end).
size_t utf8Offset(const std::string& text, size_t units);
// Where typing goes: the end of the text, or all of it when it is selected.
TextRange insertionRange(const std::string& text, bool allSelected);
// What one Backspace removes: the last character (two units for a surrogate
// pair), or all of the text when it is selected.
TextRange backspaceRange(const std::string& text, bool allSelected);
// `text` with `range` replaced by `replacement`.
std::string replacingRange(const std::string& text, TextRange range, const std::string& replacement);

}  // namespace quorlane::ui
