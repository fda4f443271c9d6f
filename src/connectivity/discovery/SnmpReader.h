#pragma once
// Decodes received SNMP bytes into codec values. Never throws: malformed input
// gives null with one console line naming the offset.

#include "connectivity/discovery/SnmpField.h"

namespace quorlane {

class SnmpMessage;

class SnmpReader {
 public:
  // The whole buffer as one message.
  static std::shared_ptr<SnmpMessage> read(const SnmpBytes& data);
  // One value at `offset` within `length` available bytes; moves `offset`
  // past it. `depth` counts the enclosing values.
  static SnmpFieldPtr read(const SnmpBytes& data, size_t& offset, size_t length, int depth = 0);

  // Values nest no deeper than this; a datagram of nested sequences could
  // otherwise exhaust the stack.
  static constexpr int kMaxDepth = 32;
};

}  // namespace quorlane
