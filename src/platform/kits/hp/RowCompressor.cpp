#include "platform/kits/hp/RowCompressor.h"

#include <algorithm>
#include <cstring>

namespace quorlane::apdk {

namespace {

// Bytes it takes to switch the printer to another method: the parameter and
// its lower-case command letter inside the combined transfer command.
constexpr uint32_t kMethodSwitchCost = 2;

}  // namespace

int RowCompressor::choose(uint32_t packBitsSize, uint32_t deltaRowSize, int currentMethod) {
  const uint32_t packCost = packBitsSize + (currentMethod == kPclPackBits ? 0 : kMethodSwitchCost);
  const uint32_t deltaCost = deltaRowSize + (currentMethod == kPclDeltaRow ? 0 : kMethodSwitchCost);
  return deltaCost < packCost || (deltaCost == packCost && currentMethod == kPclDeltaRow) ? kPclDeltaRow
                                                                                          : kPclPackBits;
}

uint32_t RowCompressor::packBits(const uint8_t* row, uint32_t size, uint8_t* out) {
  uint8_t* const start = out;
  uint32_t i = 0;
  while (i < size) {
    uint32_t run = 1;
    while (i + run < size && run < 128 && row[i + run] == row[i]) ++run;
    if (run >= 3) {
      *out++ = static_cast<uint8_t>(257 - run);  // -(run - 1) as a signed byte
      *out++ = row[i];
      i += run;
      continue;
    }
    // A literal stretch ends where a run of three equal bytes begins.
    const uint32_t first = i;
    while (i < size && i - first < 128) {
      if (i + 2 < size && row[i] == row[i + 1] && row[i] == row[i + 2]) break;
      ++i;
    }
    const uint32_t length = i - first;
    *out++ = static_cast<uint8_t>(length - 1);
    std::memcpy(out, row + first, length);
    out += length;
  }
  return static_cast<uint32_t>(out - start);
}

uint32_t RowCompressor::deltaRow(const uint8_t* row, const uint8_t* seed, uint32_t size, uint8_t* out) {
  uint8_t* const start = out;
  uint32_t position = 0;  // the byte after the last one replaced
  uint32_t i = 0;
  while (i < size) {
    if (row[i] == seed[i]) {
      ++i;
      continue;
    }
    uint32_t end = i;
    while (end < size && end - i < 8 && row[end] != seed[end]) ++end;
    const uint32_t count = end - i;
    const uint32_t offset = i - position;
    *out++ = static_cast<uint8_t>(((count - 1) << 5) | std::min<uint32_t>(offset, 31));
    if (offset >= 31) {
      // Longer offsets continue in further bytes; 255 says another follows.
      uint32_t rest = offset - 31;
      for (; rest >= 255; rest -= 255) *out++ = 255;
      *out++ = static_cast<uint8_t>(rest);
    }
    std::memcpy(out, row + i, count);
    out += count;
    position = i = end;
  }
  return static_cast<uint32_t>(out - start);
}

}  // namespace quorlane::apdk
