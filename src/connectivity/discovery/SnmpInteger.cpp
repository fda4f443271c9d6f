/*
 * Converts between INTEGER content octets and a signed 32-bit value. Decoding reads the content
 * range that the reader located, and encoding emits the shortest two's-complement form for
 * SnmpUtils to wrap with tag and length.
 */
#include "connectivity/discovery/SnmpInteger.h"

#include <fmt/format.h>

#include "connectivity/discovery/DiscoveryConsole.h"
#include "connectivity/discovery/SnmpUtils.h"

namespace quorlane {

std::shared_ptr<SnmpInteger> SnmpInteger::objectFromData(const SnmpBytes& data, size_t start, size_t length) {
  if (length > 4) {
    DiscoveryConsole::write("Integer too long at {}", start);
    return nullptr;
  }
  if (length == 0) return objectWithInteger(0);
  // Sign-extend from the first content octet.
  uint32_t raw = (data[start] & 0x80) ? 0xFFFFFFFFu : 0u;
  // Octets shift in from the right, so the prefilled ones survive only above the content: FF 7F
  // gives 0xFFFFFF7F, which is -129.
  for (size_t i = 0; i < length; ++i) raw = (raw << 8) | data[start + i];
  return objectWithInteger(static_cast<int32_t>(raw));
}

SnmpBytes SnmpInteger::encode() const {
  uint32_t raw = static_cast<uint32_t>(value_);
  SnmpBytes content;
  for (int i = 3; i >= 0; --i) content.push_back(static_cast<uint8_t>(raw >> (8 * i)));
  // Drop leading octets that only repeat the sign of the next one.
  size_t skip = 0;
  // Stopping at three keeps at least one octet: 128 stays 00 80, and -1 shrinks to FF.
  while (skip < 3 && ((content[skip] == 0x00 && !(content[skip + 1] & 0x80)) ||
                      (content[skip] == 0xFF && (content[skip + 1] & 0x80)))) {
    ++skip;
  }
  content.erase(content.begin(), content.begin() + static_cast<long>(skip));
  return SnmpUtils::encodeObject(kTag, content);
}

void SnmpInteger::addToString(std::string& out) const { out += fmt::format("[Integer {}]", value_); }

}  // namespace quorlane
