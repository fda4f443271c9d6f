#pragma once

#include <map>

#include "connectivity/discovery/SnmpInteger.h"
#include "connectivity/discovery/SnmpSequence.h"

namespace quorlane {

// A PDU under its own tag: request id, error status, error index and the
// variable bindings.
class SnmpPdu : public SnmpField {
 public:
  static constexpr uint8_t kGetRequest = 0xA0;
  static constexpr uint8_t kGetNextRequest = 0xA1;
  static constexpr uint8_t kGetResponse = 0xA2;
  static constexpr uint8_t kSetRequest = 0xA3;

  // One binding per entry, in the map's order; error status and index 0.
  static std::shared_ptr<SnmpPdu> objectWithType(int32_t type, int32_t requestId,
                                                 const std::map<std::string, SnmpFieldPtr>& fields);
  static std::shared_ptr<SnmpPdu> objectFromData(const SnmpBytes& data, size_t start, size_t length, int depth = 0);

  int32_t type() const { return type_; }
  void setType(int32_t type) { type_ = type; }
  const std::shared_ptr<SnmpInteger>& requestId() const { return requestId_; }
  const std::shared_ptr<SnmpInteger>& error() const { return error_; }
  const std::shared_ptr<SnmpInteger>& errorIndex() const { return errorIndex_; }
  const std::shared_ptr<SnmpSequence>& varbindList() const { return varbindList_; }

  // OID text to value from the bindings; malformed bindings are skipped.
  std::map<std::string, SnmpFieldPtr> fields() const;

  SnmpBytes encode() const override;
  void addToString(std::string& out) const override;

 private:
  int32_t type_ = kGetRequest;
  std::shared_ptr<SnmpInteger> requestId_ = SnmpInteger::objectWithInteger(0);
  std::shared_ptr<SnmpInteger> error_ = SnmpInteger::objectWithInteger(0);
  std::shared_ptr<SnmpInteger> errorIndex_ = SnmpInteger::objectWithInteger(0);
  std::shared_ptr<SnmpSequence> varbindList_ = SnmpSequence::object();
};

}  // namespace quorlane
