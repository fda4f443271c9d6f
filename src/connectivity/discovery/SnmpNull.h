#pragma once

#include "connectivity/discovery/SnmpField.h"

namespace quorlane {

// NULL (tag 0x05): the value placeholder of every binding in a request.
class SnmpNull : public SnmpField {
 public:
  static constexpr uint8_t kTag = 0x05;
  static std::shared_ptr<SnmpNull> object() { return std::make_shared<SnmpNull>(); }
  static std::shared_ptr<SnmpNull> objectFromData(const SnmpBytes& data, size_t start, size_t length);
  SnmpBytes encode() const override;
  void addToString(std::string& out) const override;
};

}  // namespace quorlane
