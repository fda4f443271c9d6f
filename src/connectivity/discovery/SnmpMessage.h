#pragma once

#include "connectivity/discovery/SnmpInteger.h"
#include "connectivity/discovery/SnmpOctetString.h"
#include "connectivity/discovery/SnmpPdu.h"
#include "connectivity/discovery/SnmpSequence.h"

namespace quorlane {

// A whole SNMP message: version, community and PDU in one sequence.
class SnmpMessage : public SnmpSequence {
 public:
  using SnmpSequence::SnmpSequence;
  static std::shared_ptr<SnmpMessage> objectWithVersion(int32_t version, const std::string& communityString,
                                                        std::shared_ptr<SnmpPdu> pdu);
  static std::shared_ptr<SnmpMessage> objectFromData(const SnmpBytes& data, size_t start, size_t length, int depth = 0);

  // Typed views of the three fields; null when a field is missing or of another type.
  std::shared_ptr<SnmpInteger> version() const;
  std::shared_ptr<SnmpOctetString> communityString() const;
  std::shared_ptr<SnmpPdu> pdu() const;

  void addToString(std::string& out) const override;
};

}  // namespace quorlane
