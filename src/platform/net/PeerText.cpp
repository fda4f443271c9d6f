#include "platform/net/PeerText.h"

#include <glib.h>

#include <cstdio>
#include <memory>

#include "platform/foundation/Utf8.h"

namespace quorlane::net {

namespace {

bool isControl(gunichar c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// The marks, embeddings, overrides and isolates that reorder the text around
// them: a peer's name could turn the rest of a line (a path, an extension,
// the next cell's text) around with one.
bool isBidiControl(gunichar c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

std::string PeerText::clean(std::string_view text, size_t maxBytes) {
  std::unique_ptr<gchar, decltype(&g_free)> valid(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())),
                                                  &g_free);
  std::string out;
  out.reserve(std::min(text.size(), maxBytes));
  bool cut = false;
  for (const gchar* p = valid.get(); *p; p = g_utf8_next_char(p)) {
    gunichar c = g_utf8_get_char(p);
    std::string_view character(p, static_cast<size_t>(g_utf8_next_char(p) - p));
    char escaped[16];
    if (c == '\n' || c == '\r' || c == '\t') {
      character = " ";
    } else if (isControl(c)) {
      continue;
    } else if (isBidiControl(c)) {
      // Shown, not obeyed.
      int length = std::snprintf(escaped, sizeof escaped, "<U+%04X>", static_cast<unsigned>(c));
      character = std::string_view(escaped, static_cast<size_t>(length));
    }
    if (out.size() + character.size() > maxBytes) {
      cut = true;
      break;
    }
    out.append(character);
  }
  if (cut) {
    // Make room for the ellipsis without splitting a character.
    while (!out.empty() && out.size() + kEllipsis.size() > maxBytes) {
      const gchar* last = g_utf8_find_prev_char(out.data(), out.data() + out.size());
      out.resize(last ? static_cast<size_t>(last - out.data()) : 0);
    }
    if (out.size() + kEllipsis.size() <= maxBytes) out.append(kEllipsis);
  }
  return out;
}

}  // namespace quorlane::net
