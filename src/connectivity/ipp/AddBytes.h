#pragma once
// Byte appenders for wire formats: numbers go out big-endian (network order).

#include <cstdint>
#include <string_view>
#include <vector>

namespace quorlane {

inline void appendByte(std::vector<uint8_t>& data, uint8_t value) { data.push_back(value); }

inline void appendSInt16(std::vector<uint8_t>& data, int16_t value) {
  auto bits = static_cast<uint16_t>(value);
  data.push_back(static_cast<uint8_t>(bits >> 8));
  data.push_back(static_cast<uint8_t>(bits));
}

inline void appendSInt32(std::vector<uint8_t>& data, int32_t value) {
  auto bits = static_cast<uint32_t>(value);
  for (int shift = 24; shift >= 0; shift -= 8) data.push_back(static_cast<uint8_t>(bits >> shift));
}

// The text's UTF-8 bytes, without a terminator.
inline void appendUTF8String(std::vector<uint8_t>& data, std::string_view text) {
  data.insert(data.end(), text.begin(), text.end());
}

}  // namespace quorlane
