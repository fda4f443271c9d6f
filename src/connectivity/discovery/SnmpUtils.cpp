/*
 * Frames BER values: encodeLength writes definite-form length octets, decodeLengthFromData reads
 * them back within a bound, and encodeObject joins a tag, the length octets and the content into
 * one new buffer.
 */
#include "connectivity/discovery/SnmpUtils.h"

#include <algorithm>

namespace quorlane {

void SnmpUtils::encodeLength(size_t length, SnmpBytes& data) {
  if (length < 0x80) {
    data.push_back(static_cast<uint8_t>(length));
    return;
  }
  // Long form: a length of 300 needs two octets, so 0x82 is written, then 0x01 0x2C, most
  // significant octet first.
  int octets = length <= 0xFF ? 1 : length <= 0xFFFF ? 2 : length <= 0xFFFFFF ? 3 : 4;
  data.push_back(static_cast<uint8_t>(0x80 | octets));
  for (int i = octets - 1; i >= 0; --i) data.push_back(static_cast<uint8_t>(length >> (8 * i)));
}

int64_t SnmpUtils::decodeLengthFromData(const SnmpBytes& data, size_t& offset) {
  return decodeLengthFromData(data, offset, data.size());
}

int64_t SnmpUtils::decodeLengthFromData(const SnmpBytes& data, size_t& offset, size_t end) {
  end = std::min(end, data.size());
  if (offset >= end) return -1;
  uint8_t first = data[offset];
  if (first < 0x80) {
    ++offset;
    return first;
  }
  // The low seven bits count the length octets that follow: 0x81 0xC8 gives count 1 and length
  // 200, and offset moves by 2.
  size_t count = first & 0x7F;
  // Nothing a printer sends needs more than four length octets; longer forms
  // are refused rather than overflowing.
  if (count > 4 || end - offset - 1 < count) return -1;
  int64_t length = 0;
  for (size_t i = 1; i <= count; ++i) length = (length << 8) | data[offset + i];
  offset += 1 + count;
  return length;
}

SnmpBytes SnmpUtils::encodeObject(uint8_t tag, const SnmpBytes& content) {
  SnmpBytes out;
  out.reserve(content.size() + 6);
  out.push_back(tag);
  encodeLength(content.size(), out);
  out.insert(out.end(), content.begin(), content.end());
  return out;
}

}  // namespace quorlane
