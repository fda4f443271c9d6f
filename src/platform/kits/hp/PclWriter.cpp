/*
 * Buffers PCL bytes and passes them to the host through toDevice. The first failed or short send
 * sets failed_, and from then on write and send drop everything.
 */
#include "platform/kits/hp/PclWriter.h"

#include <cstring>

namespace quorlane::apdk {

PclWriter::PclWriter(SystemServices& services) : services_(services), buffer_(services, kCapacity) {}

void PclWriter::write(const uint8_t* bytes, uint32_t size) {
  if (failed_ || size == 0) return;
  if (used_ + size > buffer_.size()) {
    flush();
    // After the flush, so earlier bytes go first, a piece larger than the buffer is sent straight
    // from the caller's memory.
    if (size > buffer_.size()) {
      send(bytes, size);
      return;
    }
  }
  std::memcpy(buffer_.data() + used_, bytes, size);
  used_ += size;
}

void PclWriter::escape(std::string_view text) {
  static constexpr uint8_t kEscape = 0x1b;
  write(&kEscape, 1);
  write(text);
}

void PclWriter::flush() {
  if (used_ > 0) send(buffer_.data(), used_);
  used_ = 0;
}

void PclWriter::send(const uint8_t* bytes, uint32_t size) {
  if (failed_) return;
  uint32_t left = size;
  if (services_.toDevice(bytes, &left) != kNoError || left != 0) failed_ = true;
}

}  // namespace quorlane::apdk
