/*
 * Decodes the printer's status block. parse checks the length and three header bytes, then keeps
 * the two error bytes and the status type; problem turns each set error bit into words through one
 * bit table per byte.
 */
#include "platform/kits/brother/BrotherStatus.h"

#include <array>
#include <utility>

namespace quorlane::brother {
namespace {

constexpr std::array<std::pair<uint8_t, const char*>, 8> kErrors1 = {{
    {0x01, "no media"}, {0x02, "end of media"}, {0x04, "cutter jam"}, {0x08, "weak battery"},
    {0x10, "printer in use"}, {0x20, "printer turned off"}, {0x40, "high-voltage adapter"}, {0x80, "fan error"},
}};
constexpr std::array<std::pair<uint8_t, const char*>, 8> kErrors2 = {{
    {0x01, "wrong media"}, {0x02, "expansion buffer full"}, {0x04, "communication error"},
    {0x08, "communication buffer full"}, {0x10, "cover open"}, {0x20, "cancelled on the printer"},
    {0x40, "media cannot be fed"}, {0x80, "system error"},
}};

}  // namespace

std::optional<BrotherStatus> BrotherStatus::parse(std::span<const uint8_t> bytes) {
  if (bytes.size() != kSize || bytes[0] != kPrintHead || bytes[1] != kBlockSize || bytes[2] != kMaker) {
    return std::nullopt;
  }
  return BrotherStatus{bytes[kErrorInfo1], bytes[kErrorInfo2], bytes[kStatusType]};
}

std::string BrotherStatus::problem() const {
  std::string text;
  // Appends the name of each set bit in table order, separated by commas: errorInfo1 0x05 gives
  // "no media, cutter jam".
  auto add = [&](uint8_t bits, const auto& table) {
    for (const auto& [bit, name] : table) {
      if (bits & bit) text += (text.empty() ? "" : ", ") + std::string(name);
    }
  };
  add(errorInfo1, kErrors1);
  add(errorInfo2, kErrors2);
  // Both tables cover all eight bits, and this fallback covers an error status with no bit set, so
  // problem is non-empty exactly when ready is false.
  if (text.empty() && statusType == kErrorOccurred) text = "printer error";
  return text;
}

}  // namespace quorlane::brother
