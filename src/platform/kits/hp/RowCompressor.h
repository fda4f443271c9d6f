#pragma once
// Compresses raster rows for PCL: each row goes out as a PackBits run (method
// 2) or as the changes against the previous row (delta row, method 3),
// whichever is smaller. The compressor keeps the seed row exactly as the
// printer keeps it, so both sides decode the next delta against the same bytes.

#include <cstdint>

#include "platform/kits/hp/ServiceMemory.h"

namespace quorlane::apdk {

inline constexpr int kPclPackBits = 2;
inline constexpr int kPclDeltaRow = 3;

class RowCompressor {
 public:
  RowCompressor(SystemServices& services, uint32_t rowBytes);
  bool valid() const { return seed_ && packBits_ && delta_; }

  struct Encoded {
    int method;
    const uint8_t* data;
    uint32_t size;
  };
  // Encodes a row of rowBytes bytes; `currentMethod` is the method the printer
  // is set to, since changing it costs bytes too. The row becomes the seed.
  Encoded compress(const uint8_t* row, int currentMethod);
  // The printer clears its seed row when the raster starts and when it skips
  // rows.
  void clearSeed();

  // The two encoders on their own; both answer the encoded size. `out` must
  // hold worstCase(size) bytes.
  static uint32_t packBits(const uint8_t* row, uint32_t size, uint8_t* out);
  static uint32_t deltaRow(const uint8_t* row, const uint8_t* seed, uint32_t size, uint8_t* out);
  static uint32_t worstCase(uint32_t size) { return size + size / 4 + 16; }

 private:
  uint32_t rowBytes_;
  ServiceMemory seed_;
  ServiceMemory packBits_;
  ServiceMemory delta_;
};

}  // namespace quorlane::apdk
