#include "platform/net/PeerText.h"

#include <glib.h>

#include <memory>

namespace quorlane::net {

namespace {

constexpr std::string_view kEllipsis = "\u2026";

bool isControl(gunichar c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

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
    if (c == '\n' || c == '\r' || c == '\t') {
      character = " ";
    } else if (isControl(c)) {
      continue;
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
