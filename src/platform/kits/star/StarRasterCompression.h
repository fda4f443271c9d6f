#pragma once
// Compression of ESC/POS raster blocks for the portable printers. The kit
// offers no compressed form for any printer family yet, so callers always
// send the block as it is.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorlane::star {

class StarRasterCompression {
 public:
  // The block of `rows` lines of `bytesPerLine` in the compressed form the
  // printer family of `settings` reads; none when there is no such form.
  static std::optional<std::vector<uint8_t>> compress(int32_t bytesPerLine, int32_t rows,
                                                      const std::vector<uint8_t>& block, const std::string& settings);
};

}  // namespace quorlane::star
