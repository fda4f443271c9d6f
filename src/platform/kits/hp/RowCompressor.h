#pragma once
// Compresses raster rows for PCL: each row goes out as a PackBits run (method
// 2) or as the changes against the previous row (delta row, method 3),
// whichever is smaller.

#include <cstdint>

namespace quorlane::apdk {

inline constexpr int kPclPackBits = 2;
inline constexpr int kPclDeltaRow = 3;

class RowCompressor {
 public:
  // The method to send a row in, given both encoded sizes; `currentMethod`
  // is the method the printer is set to, since changing it costs bytes too.
  static int choose(uint32_t packBitsSize, uint32_t deltaRowSize, int currentMethod);

  // The two encoders; both answer the encoded size. `out` must hold
  // worstCase(size) bytes. The printer keeps the last row it decoded as the
  // seed of the next delta row, and clears it at the top of a raster and
  // when it skips rows.
  static uint32_t packBits(const uint8_t* row, uint32_t size, uint8_t* out);
  static uint32_t deltaRow(const uint8_t* row, const uint8_t* seed, uint32_t size, uint8_t* out);
  static uint32_t worstCase(uint32_t size) { return size + size / 4 + 16; }
};

}  // namespace quorlane::apdk
