#include "platform/kits/escpr/RunLength.h"

#include <cstring>

namespace quorlane::escpr {

namespace {

constexpr size_t kMaxRun = 128;

bool samePixel(const uint8_t* a, const uint8_t* b, size_t bytesPerPixel) {
  return std::memcmp(a, b, bytesPerPixel) == 0;
}

}  // namespace

size_t RunLength::compress(const uint8_t* row, size_t pixels, size_t bytesPerPixel, uint8_t* out) {
  const auto pixel = [&](size_t index) { return row + index * bytesPerPixel; };
  uint8_t* const start = out;
  size_t i = 0;
  while (i < pixels) {
    size_t run = 1;
    while (i + run < pixels && run < kMaxRun && samePixel(pixel(i), pixel(i + run), bytesPerPixel)) ++run;
    if (run >= 2) {
      *out++ = static_cast<uint8_t>(257 - run);
      std::memcpy(out, pixel(i), bytesPerPixel);
      out += bytesPerPixel;
      i += run;
      continue;
    }
    // Literals up to the next pair of equal pixels, which starts a run.
    size_t literal = 1;
    while (i + literal < pixels && literal < kMaxRun &&
           !(i + literal + 1 < pixels && samePixel(pixel(i + literal), pixel(i + literal + 1), bytesPerPixel))) {
      ++literal;
    }
    *out++ = static_cast<uint8_t>(literal - 1);
    std::memcpy(out, pixel(i), literal * bytesPerPixel);
    out += literal * bytesPerPixel;
    i += literal;
  }
  return size_t(out - start);
}

}  // namespace quorlane::escpr
