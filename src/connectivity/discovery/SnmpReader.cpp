/*
 * Turns bytes into codec values by reading one tag, a length and the content, then handing the
 * content range to the class for that tag; sequences and PDUs call back in at a greater depth. The
 * value at offset 0 must be a sequence, and it becomes an SnmpMessage, since only the outermost
 * value can start there.
 */
#include "connectivity/discovery/SnmpReader.h"

#include "connectivity/discovery/SnmpMessage.h"
#include "connectivity/discovery/SnmpNull.h"
#include "connectivity/discovery/SnmpOid.h"
#include "connectivity/discovery/DiscoveryConsole.h"
#include "connectivity/discovery/SnmpUtils.h"

namespace quorlane {

std::shared_ptr<SnmpMessage> SnmpReader::read(const SnmpBytes& data) {
  size_t offset = 0;
  return std::dynamic_pointer_cast<SnmpMessage>(read(data, offset, data.size()));
}

SnmpFieldPtr SnmpReader::read(const SnmpBytes& data, size_t& offset, size_t length, int depth) {
  const size_t start = offset;
  // Checking size against start before subtracting keeps the unsigned subtraction from wrapping
  // when offset lies past the buffer.
  if (data.size() < start || data.size() - start < length) {
    DiscoveryConsole::write("Object length > input length at {}", start);
    return nullptr;
  }
  if (length == 0) {
    DiscoveryConsole::write("End of input {}", start);
    return nullptr;
  }
  const size_t end = start + length;
  uint8_t tag = data[start];
  if (start == 0 && tag != SnmpSequence::kTag) {
    DiscoveryConsole::write("Expected sequence type for message");
    return nullptr;
  }
  // A message is depth 0, its PDU 1, the binding list 2, each binding 3 and an OID inside a
  // binding 4, well within the limit.
  if (depth > kMaxDepth) {
    DiscoveryConsole::write("Nesting too deep at {}", start);
    return nullptr;
  }
  size_t position = start + 1;
  if (position >= end) {
    DiscoveryConsole::write("End of input {}", position);
    return nullptr;
  }
  int64_t contentLength = SnmpUtils::decodeLengthFromData(data, position, end);
  if (contentLength < 0) {
    DiscoveryConsole::write("Incorrect length at {}", position);
    return nullptr;
  }
  // The content must fit in what is left before end, so a declared length never reaches past the
  // caller's range.
  if (static_cast<uint64_t>(contentLength) > end - position) {
    DiscoveryConsole::write("Object length > input length at {}", position);
    return nullptr;
  }
  const size_t contentStart = position;
  const size_t size = static_cast<size_t>(contentLength);
  SnmpFieldPtr value;
  switch (tag) {
    case SnmpInteger::kTag: value = SnmpInteger::objectFromData(data, contentStart, size); break;
    case SnmpOctetString::kTag: value = SnmpOctetString::objectFromData(data, contentStart, size); break;
    case SnmpNull::kTag: value = SnmpNull::objectFromData(data, contentStart, size); break;
    case SnmpOid::kTag: value = SnmpOid::objectFromData(data, contentStart, size); break;
    case SnmpPdu::kGetRequest:
    case SnmpPdu::kGetResponse:
    case SnmpPdu::kSetRequest: {
      auto pdu = SnmpPdu::objectFromData(data, contentStart, size, depth);
      if (pdu) pdu->setType(tag);
      value = pdu;
      break;
    }
    case SnmpSequence::kTag:
      if (start == 0) {
        value = SnmpMessage::objectFromData(data, contentStart, size, depth);
      } else {
        value = SnmpSequence::objectFromData(data, contentStart, size, depth);
      }
      break;
    default:
      DiscoveryConsole::write("Unrecognized object {:02X} at {}", tag, start);
      return nullptr;
  }
  // offset moves only on success, so a failed read leaves it on the tag of the bad value.
  if (value) offset = contentStart + size;
  return value;
}

}  // namespace quorlane
