#include "platform/ui/TextRange.h"

#include <algorithm>

namespace quorlane::ui {

namespace {
// Bytes in the UTF-8 sequence that starts with `lead`.
size_t sequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead >> 5) == 0x6) return 2;
  if ((lead >> 4) == 0xE) return 3;
  if ((lead >> 3) == 0x1E) return 4;
  return 1;  // a stray byte counts as one unit
}
}  // namespace

size_t utf16Length(const std::string& text) {
  size_t units = 0;
  for (size_t i = 0; i < text.size();) {
    size_t n = sequenceLength(static_cast<unsigned char>(text[i]));
    units += n == 4 ? 2 : 1;
    i += n;
  }
  return units;
}

size_t utf8Offset(const std::string& text, size_t units) {
  size_t i = 0;
  while (i < text.size() && units > 0) {
    size_t n = sequenceLength(static_cast<unsigned char>(text[i]));
    size_t u = n == 4 ? 2 : 1;
    if (u > units) break;  // never split a surrogate pair
    units -= u;
    i += n;
  }
  return std::min(i, text.size());
}

TextRange insertionRange(const std::string& text, bool allSelected) {
  size_t length = utf16Length(text);
  return allSelected ? TextRange{0, length} : TextRange{length, 0};
}

TextRange backspaceRange(const std::string& text, bool allSelected) {
  size_t length = utf16Length(text);
  if (allSelected || text.empty()) return {0, allSelected ? length : 0};
  size_t start = text.size() - 1;
  while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  size_t units = text.size() - start == 4 ? 2 : 1;
  return {length - units, units};
}

std::string replacingRange(const std::string& text, TextRange range, const std::string& replacement) {
  size_t start = utf8Offset(text, range.location);
  size_t end = utf8Offset(text, range.location + range.length);
  return text.substr(0, start) + replacement + text.substr(std::max(start, end));
}

}  // namespace quorlane::ui
