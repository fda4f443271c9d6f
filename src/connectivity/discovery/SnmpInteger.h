#pragma once

#include "connectivity/discovery/SnmpField.h"

namespace quorlane {

// INTEGER (tag 0x02), a signed 32-bit value in the fewest two's-complement octets.
class SnmpInteger : public SnmpField {
 public:
  static constexpr uint8_t kTag = 0x02;
  explicit SnmpInteger(int32_t value = 0) : value_(value) {}
  static std::shared_ptr<SnmpInteger> objectWithInteger(int32_t value) { return std::make_shared<SnmpInteger>(value); }
  // Content longer than four octets does not fit and is refused.
  static std::shared_ptr<SnmpInteger> objectFromData(const SnmpBytes& data, size_t start, size_t length);
  int32_t value() const { return value_; }
  SnmpBytes encode() const override;
  void addToString(std::string& out) const override;

 private:
  int32_t value_;
};

}  // namespace quorlane
