#pragma once
// PackBits (TIFF) decoding for the test readers of printer streams.

#include <cstdint>
#include <vector>

namespace quorlane::test {

// Decodes `in` into `row`; bytes past the row's end are dropped. False when a
// run is cut off.
inline bool unpackBits(const std::vector<uint8_t>& in, std::vector<uint8_t>& row) {
  size_t i = 0, o = 0;
  while (i < in.size()) {
    const int header = static_cast<int8_t>(in[i++]);
    if (header >= 0) {
      const size_t count = static_cast<size_t>(header) + 1;
      if (i + count > in.size()) return false;
      for (size_t k = 0; k < count; ++k, ++o) {
        if (o < row.size()) row[o] = in[i + k];
      }
      i += count;
    } else if (header != -128) {
      if (i >= in.size()) return false;
      for (int k = 0; k < 1 - header; ++k, ++o) {
        if (o < row.size()) row[o] = in[i];
      }
      ++i;
    }
  }
  return true;
}

}  // namespace quorlane::test
