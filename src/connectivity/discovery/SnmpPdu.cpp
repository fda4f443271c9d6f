/*
 * Builds request PDUs and decodes received ones. objectFromData reads the four fields in order
 * through SnmpReader, with each call moving the shared offset, and leaves the type at its default
 * for the reader to set from the tag. fields() then turns the bindings into a map keyed by OID
 * text.
 */
#include "connectivity/discovery/SnmpPdu.h"

#include <fmt/format.h>

#include "connectivity/discovery/SnmpOid.h"
#include "connectivity/discovery/SnmpReader.h"
#include "connectivity/discovery/SnmpUtils.h"
#include "platform/foundation/Log.h"

namespace quorlane {

std::shared_ptr<SnmpPdu> SnmpPdu::objectWithType(int32_t type, int32_t requestId,
                                                 const std::map<std::string, SnmpFieldPtr>& fields) {
  auto pdu = std::make_shared<SnmpPdu>();
  pdu->type_ = type;
  pdu->requestId_ = SnmpInteger::objectWithInteger(requestId);
  // std::map iterates in key order, so bindings go out sorted by OID text as strings, with
  // "1.3.10" before "1.3.2".
  for (auto& [oid, value] : fields) pdu->varbindList_->addField(SnmpSequence::varbindWithOid(oid, value));
  return pdu;
}

std::shared_ptr<SnmpPdu> SnmpPdu::objectFromData(const SnmpBytes& data, size_t start, size_t length, int depth) {
  size_t offset = start;
  size_t end = start + length;
  // The depth is one more because these values lie inside the PDU; a failed read or a wrong type
  // at any of the four steps rejects the PDU.
  auto next = [&]() { return SnmpReader::read(data, offset, end - offset, depth + 1); };
  auto pdu = std::make_shared<SnmpPdu>();
  pdu->requestId_ = std::dynamic_pointer_cast<SnmpInteger>(next());
  if (!pdu->requestId_) return nullptr;
  pdu->error_ = std::dynamic_pointer_cast<SnmpInteger>(next());
  if (!pdu->error_) return nullptr;
  pdu->errorIndex_ = std::dynamic_pointer_cast<SnmpInteger>(next());
  if (!pdu->errorIndex_) return nullptr;
  pdu->varbindList_ = std::dynamic_pointer_cast<SnmpSequence>(next());
  if (!pdu->varbindList_) return nullptr;
  return pdu;
}

std::map<std::string, SnmpFieldPtr> SnmpPdu::fields() const {
  std::map<std::string, SnmpFieldPtr> out;
  const auto& bindings = varbindList_->fields();
  for (size_t i = 0; i < bindings.size(); ++i) {
    auto binding = std::dynamic_pointer_cast<SnmpSequence>(bindings[i]);
    std::shared_ptr<SnmpOid> oid;
    if (binding && binding->fields().size() == 2) oid = std::dynamic_pointer_cast<SnmpOid>(binding->fields()[0]);
    if (!oid) {
      QLOG_INFO("Incorrect varbind at position {}", i);
      continue;
    }
    // A later binding for the same OID replaces an earlier one.
    out[oid->value()] = binding->fields()[1];
  }
  return out;
}

SnmpBytes SnmpPdu::encode() const {
  SnmpBytes content;
  // Fields are concatenated in protocol order and wrapped with type_ as the tag, so the same
  // object encodes as a Get or a GetNext depending on setType.
  const SnmpField* parts[] = {requestId_.get(), error_.get(), errorIndex_.get(), varbindList_.get()};
  for (const SnmpField* field : parts) {
    auto bytes = field->encode();
    content.insert(content.end(), bytes.begin(), bytes.end());
  }
  return SnmpUtils::encodeObject(static_cast<uint8_t>(type_), content);
}

void SnmpPdu::addToString(std::string& out) const {
  out += fmt::format("[PDU R={} E={} Ei={} ", requestId_->value(), error_->value(), errorIndex_->value());
  varbindList_->addToString(out);
  out += "]";
}

}  // namespace quorlane
