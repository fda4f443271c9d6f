#pragma once
// Text conversions the mail model and screens share: transfer decodings
// and Unicode forms.

#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace quorlane {

class MailText {
 public:
  // Quoted-printable to bytes. "=XY" gives the byte; an "=" that is not
  // followed by two hex digits is dropped, one among the last two characters
  // is kept; "_" stands for a blank in header words and for itself in bodies.
  static Bytes decodeQuotedPrintable(std::string_view text, bool header);
  static bool isValidUtf8(std::string_view bytes);
  // Every byte as the character of that code.
  static std::string latin1ToUtf8(std::string_view bytes);
  // Header bytes as text: UTF-8 when they are valid UTF-8, else one
  // character per byte.
  static std::string headerBytesToText(std::string_view bytes);
  // UTF-16 code units in big-endian order; unpaired surrogates become U+FFFD.
  static std::string utf16BigEndianToUtf8(const Bytes& units);
  static std::string trim(std::string_view text);
  // The format with its first "%@" replaced by the value.
  static std::string fill(std::string format, std::string_view value);
};

}  // namespace quorlane
