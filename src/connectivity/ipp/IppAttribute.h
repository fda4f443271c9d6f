#pragma once
// One attribute of an IPP request in its binary encoding: value tag, name,
// value. Integer (0x21) and boolean (0x22) tags carry a number; every other
// tag carries text.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace quorlane {

class IppAttribute {
 public:
  static constexpr uint8_t kInteger = 0x21;
  static constexpr uint8_t kBoolean = 0x22;

  static IppAttribute attributeWithTag(uint8_t tag, std::string name, Value value);

  // The longest name or text value the encoding can carry.
  static constexpr size_t kMaxLength = 32767;

  // Tag, name length and name, value length and value; none for a name or
  // value longer than kMaxLength bytes.
  std::optional<std::vector<uint8_t>> getData() const;

  int16_t tag() const { return tag_; }
  void setTag(int16_t tag) { tag_ = tag; }
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const Value& value() const { return value_; }
  void setValue(Value value) { value_ = std::move(value); }

 private:
  int16_t tag_ = 0;
  std::string name_;
  Value value_;
};

}  // namespace quorlane
