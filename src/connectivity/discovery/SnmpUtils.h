#pragma once
// Length octets and tag-length-value framing of the Basic Encoding Rules.

#include <cstdint>

#include "connectivity/discovery/SnmpField.h"

namespace quorlane {

class SnmpUtils {
 public:
  // Appends the definite-form length octets of `length`.
  static void encodeLength(size_t length, SnmpBytes& data);
  // Reads the length octets at `offset` and moves it past them; -1 when the
  // octets end before `end` (default: the end of the buffer) or the length
  // needs more than four octets. `offset` is left alone on failure.
  static int64_t decodeLengthFromData(const SnmpBytes& data, size_t& offset);
  static int64_t decodeLengthFromData(const SnmpBytes& data, size_t& offset, size_t end);
  // A new buffer: tag, length octets, content.
  static SnmpBytes encodeObject(uint8_t tag, const SnmpBytes& content);
};

}  // namespace quorlane
