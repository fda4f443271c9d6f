#pragma once
// The printer language's run-length form of a raster row, counted in whole
// pixels: a counter byte c of 0..127 is followed by c + 1 literal pixels, one
// of 129..255 by a single pixel that stands 257 - c times (2 to 128). The
// counter 128 is never written.

#include <cstddef>
#include <cstdint>

namespace quorlane::escpr {

class RunLength {
 public:
  // The most bytes `compress` writes for `pixels` pixels.
  static size_t bound(size_t pixels, size_t bytesPerPixel) {
    return pixels * bytesPerPixel + (pixels + 127) / 128;
  }
  // Writes the compressed row to `out` (at least bound() bytes) and answers
  // the number of bytes written.
  static size_t compress(const uint8_t* row, size_t pixels, size_t bytesPerPixel, uint8_t* out);
};

}  // namespace quorlane::escpr
