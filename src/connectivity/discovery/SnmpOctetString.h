#pragma once

#include <optional>

#include "connectivity/discovery/SnmpField.h"

namespace quorlane {

// OCTET STRING (tag 0x04): bytes as they are.
class SnmpOctetString : public SnmpField {
 public:
  static constexpr uint8_t kTag = 0x04;
  explicit SnmpOctetString(SnmpBytes value = {}) : value_(std::move(value)) {}
  static std::shared_ptr<SnmpOctetString> objectWithData(SnmpBytes value) {
    return std::make_shared<SnmpOctetString>(std::move(value));
  }
  static std::shared_ptr<SnmpOctetString> objectWithString(const std::string& text) {
    return objectWithData(SnmpBytes(text.begin(), text.end()));
  }
  static std::shared_ptr<SnmpOctetString> objectFromData(const SnmpBytes& data, size_t start, size_t length);
  const SnmpBytes& value() const { return value_; }
  // The bytes as UTF-8 text; none when they are not valid UTF-8.
  std::optional<std::string> stringValue() const;
  SnmpBytes encode() const override;
  void addToString(std::string& out) const override;

 private:
  SnmpBytes value_;
};

}  // namespace quorlane
