/*
 * Converts between the UTF-16 unit counts that TextRange uses and byte offsets into UTF-8
 * std::string text, using GLib to decode one character at a time. characterAt is the single step
 * that every walk below takes. Because a malformed byte counts as one unit and one byte, each walk
 * moves forward at least one byte per step and always ends. The range helpers build on the two
 * conversions, and replacingRange maps a unit range back to bytes before it splices.
 */
#include "platform/ui/TextRange.h"

#include <glib.h>

#include <algorithm>

namespace quorlane::ui {

namespace {
// UTF-16 units and UTF-8 bytes of the character at byte `at`; a malformed
// byte counts as one of each.
struct Character {
  size_t units;
  size_t bytes;
};

Character characterAt(const std::string& text, size_t at) {
  const char* p = text.data() + at;
  gunichar c = g_utf8_get_char_validated(p, gssize(text.size() - at));
  // GLib returns (gunichar)-1 for an invalid sequence and (gunichar)-2 for one cut short by the
  // end of the text; both are stepped over as a single byte.
  if (c == gunichar(-1) || c == gunichar(-2)) return {1, 1};
  // A code point above U+FFFF needs a surrogate pair in UTF-16. For example, U+1F600 takes 4 bytes
  // and 2 units, while 'a' takes 1 byte and 1 unit.
  return {c > 0xFFFF ? 2u : 1u, size_t(g_utf8_next_char(p) - p)};
}
}  // namespace

size_t utf16Length(const std::string& text) {
  size_t units = 0;
  for (size_t i = 0; i < text.size();) {
    Character c = characterAt(text, i);
    units += c.units;
    i += c.bytes;
  }
  return units;
}

size_t utf8Offset(const std::string& text, size_t units) {
  size_t i = 0;
  while (i < text.size() && units > 0) {
    Character c = characterAt(text, i);
    // For "a" followed by U+1F600 and units = 2, 'a' uses 1 unit, which leaves 1. The next
    // character needs 2, so the walk stops at byte 1 and does not land between the two halves of
    // the pair.
    if (c.units > units) break;  // never split a surrogate pair
    units -= c.units;
    i += c.bytes;
  }
  return std::min(i, text.size());
}

TextRange insertionRange(const std::string& text, bool allSelected) {
  size_t length = utf16Length(text);
  return allSelected ? TextRange{0, length} : TextRange{length, 0};
}

TextRange backspaceRange(const std::string& text, bool allSelected) {
  size_t length = utf16Length(text);
  // Empty text gives {0, 0}. A selection gives {0, length}, so one Backspace removes everything.
  if (allSelected || text.empty()) return {0, allSelected ? length : 0};
  const char* begin = text.data();
  // GLib returns null when no character start comes before the end, and the whole text is then
  // measured from byte 0.
  const char* last = g_utf8_find_prev_char(begin, begin + text.size());
  size_t start = last ? size_t(last - begin) : 0;
  size_t units = characterAt(text, start).units;
  // A malformed tail goes one byte at a time.
  if (start + characterAt(text, start).bytes != text.size()) units = 1;
  return {length - units, units};
}

std::string replacingRange(const std::string& text, TextRange range, const std::string& replacement) {
  size_t start = utf8Offset(text, range.location);
  size_t end = utf8Offset(text, range.location + range.length);
  // For "abc" with range {1, 1} and "X", start is 1 and end is 2, giving "aXc". A range past the
  // end clamps to the text's end, so the replacement is appended.
  return text.substr(0, start) + replacement + text.substr(std::max(start, end));
}

}  // namespace quorlane::ui
