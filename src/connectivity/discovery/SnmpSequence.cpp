/*
 * Holds an ordered list of codec values. Decoding reads them back to back through SnmpReader until
 * the content range is used up, and encoding concatenates the encoding of each field.
 */
#include "connectivity/discovery/SnmpSequence.h"

#include "connectivity/discovery/SnmpOid.h"
#include "connectivity/discovery/SnmpReader.h"
#include "connectivity/discovery/SnmpUtils.h"

namespace quorlane {

std::shared_ptr<SnmpSequence> SnmpSequence::varbindWithOid(const std::string& oid, SnmpFieldPtr value) {
  // A binding is always the OID first and the value second, which is the layout SnmpPdu::fields
  // checks for.
  return std::make_shared<SnmpSequence>(std::vector<SnmpFieldPtr>{SnmpOid::objectWithOid(oid), std::move(value)});
}

bool SnmpSequence::readFields(const SnmpBytes& data, size_t start, size_t length, int depth,
                              std::vector<SnmpFieldPtr>& out) {
  size_t offset = start;
  size_t end = start + length;
  // Each read gets only the bytes left in this sequence, so a child cannot run past it; empty
  // content gives an empty list.
  while (offset < end) {
    auto field = SnmpReader::read(data, offset, end - offset, depth + 1);
    if (!field) return false;
    out.push_back(std::move(field));
  }
  return true;
}

std::shared_ptr<SnmpSequence> SnmpSequence::objectFromData(const SnmpBytes& data, size_t start, size_t length,
                                                           int depth) {
  std::vector<SnmpFieldPtr> fields;
  if (!readFields(data, start, length, depth, fields)) return nullptr;
  return std::make_shared<SnmpSequence>(std::move(fields));
}

SnmpBytes SnmpSequence::encodeFields() const {
  SnmpBytes content;
  for (auto& field : fields_) {
    auto bytes = field->encode();
    // A field that encodes to nothing, such as an OID of fewer than three arcs, adds no bytes.
    content.insert(content.end(), bytes.begin(), bytes.end());
  }
  return content;
}

SnmpBytes SnmpSequence::encode() const { return SnmpUtils::encodeObject(kTag, encodeFields()); }

void SnmpSequence::addToString(std::string& out) const {
  out += "[Sequence";
  for (auto& field : fields_) {
    out += " ";
    field->addToString(out);
  }
  out += "]";
}

}  // namespace quorlane
