#pragma once
// Texts that other machines send (printer names, status messages, replies)
// end up on screen, in the log and on a terminal. Before they get there they
// become valid UTF-8 without control characters, so a printer can neither
// break a line of the log nor send a terminal an escape sequence, and they
// are cut to a length a screen can show.

#include <cstddef>
#include <string>
#include <string_view>

namespace quorlane::net {

class PeerText {
 public:
  // Enough for any name or message a printer has reason to send (an IPP
  // status message holds at most 255 octets).
  static constexpr size_t kMaxBytes = 255;

  // Invalid bytes become U+FFFD; line breaks and tabs become a blank, other
  // C0 and C1 controls and DEL are dropped; bidirectional marks and
  // overrides are shown escaped ("<U+202E>"); a text longer than `maxBytes`
  // is cut at a character boundary and ends in "…" (within `maxBytes`).
  static std::string clean(std::string_view text, size_t maxBytes = kMaxBytes);
};

}  // namespace quorlane::net
