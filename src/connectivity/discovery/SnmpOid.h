#pragma once

#include "connectivity/discovery/SnmpField.h"

namespace quorlane {

// OBJECT IDENTIFIER (tag 0x06) under 1.3, kept as dotted text.
class SnmpOid : public SnmpField {
 public:
  static constexpr uint8_t kTag = 0x06;
  explicit SnmpOid(std::string value) : value_(std::move(value)) {}
  static std::shared_ptr<SnmpOid> objectWithOid(std::string value) { return std::make_shared<SnmpOid>(std::move(value)); }
  // The first octet always stands for 1.3. Arcs beyond 32 bits and a last arc
  // left open by a continuation bit are refused.
  static std::shared_ptr<SnmpOid> objectFromData(const SnmpBytes& data, size_t start, size_t length);
  const std::string& value() const { return value_; }
  // Empty (and an error line) for an identifier of fewer than three arcs.
  SnmpBytes encode() const override;
  void addToString(std::string& out) const override;

 private:
  std::string value_;
};

}  // namespace quorlane
