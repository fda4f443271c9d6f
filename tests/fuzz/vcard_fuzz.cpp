// Feeds arbitrary text to the vCard reader, as an address book file of any
// origin would be: folded lines, groups, parameters, escapes and dates.
#include <cstdint>
#include <string_view>

#include "platform/kits/addressbook/VCardParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using quorlane::addressbook::VCardParser;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  VCardParser::parse(text);
  VCardParser::parseDate(text.substr(0, 64));
  return 0;
}
