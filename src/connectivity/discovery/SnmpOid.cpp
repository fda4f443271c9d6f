/*
 * Converts between dotted OID text and BER content. Decoding skips the first content octet, starts
 * the text at 1.3 and reads base-128 arcs; encoding writes 0x2B in place of the first two arcs and
 * base-128 groups for the rest.
 */
#include "connectivity/discovery/SnmpOid.h"

#include <fmt/format.h>

#include <cstdlib>

#include "connectivity/discovery/DiscoveryConsole.h"
#include "connectivity/discovery/SnmpUtils.h"
#include "platform/foundation/Log.h"

namespace quorlane {

namespace {

std::vector<std::string> splitDots(const std::string& text) {
  std::vector<std::string> parts;
  size_t begin = 0;
  for (;;) {
    size_t dot = text.find('.', begin);
    // At the last part, npos minus begin takes the rest of the text; a doubled or trailing dot
    // gives an empty part, which arcValue turns into 0.
    parts.push_back(text.substr(begin, dot - begin));
    if (dot == std::string::npos) break;
    begin = dot + 1;
  }
  return parts;
}

// The arc as a 32-bit number; text that is no number counts as 0.
uint32_t arcValue(const std::string& part) {
  return static_cast<uint32_t>(std::strtoul(part.c_str(), nullptr, 10));
}

}  // namespace

std::shared_ptr<SnmpOid> SnmpOid::objectFromData(const SnmpBytes& data, size_t start, size_t length) {
  std::string text = "1.3";
  uint64_t arc = 0;
  bool open = false;
  for (size_t i = start + 1; i < start + length; ++i) {
    arc = (arc << 7) | (data[i] & 0x7F);
    // The check runs after every septet, so arc stays within 32 bits before each shift and the
    // uint64 cannot overflow.
    if (arc > 0xFFFFFFFFu) {
      DiscoveryConsole::write("OID arc too large at {}", i);
      return nullptr;
    }
    open = data[i] & 0x80;
    if (!open) {
      text += fmt::format(".{}", arc);
      arc = 0;
    }
  }
  if (open) {
    DiscoveryConsole::write("Unterminated OID arc at {}", start + length);
    return nullptr;
  }
  return objectWithOid(std::move(text));
}

SnmpBytes SnmpOid::encode() const {
  auto parts = splitDots(value_);
  if (parts.size() < 3) {
    QLOG_ERROR("Error: OID length < 3");
    return {};
  }
  SnmpBytes content{0x2B};
  for (size_t p = 2; p < parts.size(); ++p) {
    uint32_t arc = arcValue(parts[p]);
    uint8_t groups[5];
    int count = 0;
    do {
      groups[count++] = static_cast<uint8_t>(arc & 0x7F);
      arc >>= 7;
    } while (arc != 0);
    // Groups are stored low first and written high first, with the continuation bit on all but the
    // last: 300 gives 0x82 0x2C.
    for (int g = count - 1; g >= 0; --g) content.push_back(static_cast<uint8_t>(groups[g] | (g > 0 ? 0x80 : 0)));
  }
  return SnmpUtils::encodeObject(kTag, content);
}

void SnmpOid::addToString(std::string& out) const { out += fmt::format("[OID {}]", value_); }

}  // namespace quorlane
