#pragma once
// Bytes in memory read as a stream, for decoders that pull their input.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quorlane::gfx {

struct MemoryStream {
  const uint8_t* data;
  size_t size;
  size_t at = 0;

  // Copies up to `length` bytes from the current position; answers how many.
  size_t read(void* buffer, size_t length) {
    const size_t count = std::min(at < size ? size - at : 0, length);
    std::memcpy(buffer, data + at, count);
    at += count;
    return count;
  }
};

}  // namespace quorlane::gfx
