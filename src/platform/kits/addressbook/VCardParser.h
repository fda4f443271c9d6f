#pragma once
// Reads vCard 2.1, 3.0 and 4.0 text (RFC 2426, RFC 6350): folded lines,
// groups, parameters, escaped values, and 2.1's quoted-printable values and
// declared character sets, read into UTF-8. Every BEGIN:VCARD ... END:VCARD block becomes
// one person; a block without its END, or outside any block, is skipped.

#include <string_view>
#include <vector>

#include "platform/kits/addressbook/AddressBookPerson.h"

namespace quorlane::addressbook {

class VCardParser {
 public:
  static std::vector<AddressBookPerson> parse(std::string_view text);
  // "19850417", "1985-04-17", "--0417" (no year), with an optional
  // "T102000Z" or "T10:20:00+02:00"; none when it is no date.
  static std::optional<CardDate> parseDate(std::string_view text);
};

}  // namespace quorlane::addressbook
