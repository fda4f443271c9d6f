/*
 * Builds and reads the outer message sequence, whose first three fields are the version, the
 * community and the PDU. The reader calls objectFromData only for the value at offset 0, and the
 * accessors cast those fields by position.
 */
#include "connectivity/discovery/SnmpMessage.h"

#include <fmt/format.h>

namespace quorlane {

std::shared_ptr<SnmpMessage> SnmpMessage::objectWithVersion(int32_t version, const std::string& communityString,
                                                            std::shared_ptr<SnmpPdu> pdu) {
  return std::make_shared<SnmpMessage>(std::vector<SnmpFieldPtr>{
      SnmpInteger::objectWithInteger(version), SnmpOctetString::objectWithString(communityString), std::move(pdu)});
}

std::shared_ptr<SnmpMessage> SnmpMessage::objectFromData(const SnmpBytes& data, size_t start, size_t length,
                                                         int depth) {
  std::vector<SnmpFieldPtr> fields;
  // If any field fails to decode, the whole message is discarded; the number of fields is not
  // checked here.
  if (!readFields(data, start, length, depth, fields)) return nullptr;
  return std::make_shared<SnmpMessage>(std::move(fields));
}

std::shared_ptr<SnmpInteger> SnmpMessage::version() const {
  // Three or more fields pass this check, and any fields after the third are ignored.
  if (fields().size() <= 2) return nullptr;
  return std::dynamic_pointer_cast<SnmpInteger>(fields()[0]);
}

std::shared_ptr<SnmpOctetString> SnmpMessage::communityString() const {
  if (fields().size() <= 2) return nullptr;
  return std::dynamic_pointer_cast<SnmpOctetString>(fields()[1]);
}

std::shared_ptr<SnmpPdu> SnmpMessage::pdu() const {
  if (fields().size() <= 2) return nullptr;
  return std::dynamic_pointer_cast<SnmpPdu>(fields()[2]);
}

void SnmpMessage::addToString(std::string& out) const {
  out += "[Message";
  // Only a message of exactly three fields shows its contents, and a version field of another type
  // prints as 0.
  if (fields().size() == 3) {
    auto v = version();
    out += fmt::format(" V={} ", v ? v->value() : 0);
    fields()[1]->addToString(out);
    out += " ";
    fields()[2]->addToString(out);
  }
  out += "]";
}

}  // namespace quorlane
