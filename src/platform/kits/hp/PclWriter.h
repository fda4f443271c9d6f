#pragma once
// Collects the printer-language bytes of a job and hands them to the host in
// pieces of up to 64 KiB. Once the host refuses bytes the writer stays failed
// and drops everything after.

#include <cstdint>
#include <string_view>

#include "platform/kits/hp/ServiceMemory.h"

namespace quorlane::apdk {

class PclWriter {
 public:
  explicit PclWriter(SystemServices& services);
  bool valid() const { return static_cast<bool>(buffer_); }
  bool failed() const { return failed_; }

  void write(const uint8_t* bytes, uint32_t size);
  void write(std::string_view text) { write(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size())); }
  // An escape sequence: ESC followed by `text`.
  void escape(std::string_view text);
  // Sends what is buffered.
  void flush();

 private:
  static constexpr uint32_t kCapacity = 64 * 1024;
  SystemServices& services_;
  ServiceMemory buffer_;
  uint32_t used_ = 0;
  bool failed_ = false;

  void send(const uint8_t* bytes, uint32_t size);
};

}  // namespace quorlane::apdk
