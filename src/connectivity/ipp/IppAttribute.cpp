#include "connectivity/ipp/IppAttribute.h"

#include "connectivity/ipp/AddBytes.h"

namespace quorlane {

IppAttribute IppAttribute::attributeWithTag(uint8_t tag, std::string name, Value value) {
  IppAttribute attribute;
  attribute.setTag(tag);
  attribute.setName(std::move(name));
  attribute.setValue(std::move(value));
  return attribute;
}

std::optional<std::vector<uint8_t>> IppAttribute::getData() const {
  const std::string* text = value_.string();
  std::string_view bytes = text ? std::string_view(*text) : std::string_view();
  auto tag = static_cast<uint8_t>(tag_ & 0xFF);
  // Lengths go out as signed 16-bit numbers; a longer text would be announced
  // with a wrong length and the rest read as attributes of their own.
  if (name_.size() > kMaxLength || (tag != kInteger && tag != kBoolean && bytes.size() > kMaxLength)) {
    return std::nullopt;
  }
  std::vector<uint8_t> data;
  appendByte(data, tag);
  appendSInt16(data, static_cast<int16_t>(name_.size()));
  appendUTF8String(data, name_);
  if (tag == kInteger) {
    appendSInt16(data, 4);
    appendSInt32(data, static_cast<int32_t>(value_.integer().value_or(0)));
  } else if (tag == kBoolean) {
    appendSInt16(data, 1);
    appendByte(data, value_.boolean().value_or(false) ? 1 : 0);
  } else {
    appendSInt16(data, static_cast<int16_t>(bytes.size()));
    appendUTF8String(data, bytes);
  }
  return data;
}

}  // namespace quorlane
