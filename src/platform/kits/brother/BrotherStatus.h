#pragma once
// The 32-byte status block the printers answer "ESC i S" with.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace quorlane::brother {

struct BrotherStatus {
  static constexpr size_t kSize = 32;
  // Byte offsets and values of the block.
  static constexpr size_t kErrorInfo1 = 8, kErrorInfo2 = 9, kStatusType = 18;
  static constexpr uint8_t kPrintHead = 0x80, kBlockSize = 0x20, kMaker = 'B';
  static constexpr uint8_t kReply = 0x00, kErrorOccurred = 0x02;

  uint8_t errorInfo1 = 0;
  uint8_t errorInfo2 = 0;
  uint8_t statusType = 0;

  // None unless `bytes` is one whole, well-formed block.
  static std::optional<BrotherStatus> parse(std::span<const uint8_t> bytes);
  bool ready() const { return errorInfo1 == 0 && errorInfo2 == 0 && statusType != kErrorOccurred; }
  // What stops the printer, in words; empty when it is ready.
  std::string problem() const;
};

}  // namespace quorlane::brother
