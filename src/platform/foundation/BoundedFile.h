#pragma once
// Whole files read into memory up to a size their reader names. A file from
// outside (a store, a contact card, a picture) that has grown past what its
// reader can hold fails with a clear error instead of filling memory, and
// nothing of it is kept.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quorlane {

class BoundedFile {
 public:
  // The whole file. None with an empty `error` when there is no such file;
  // none with the reason when it cannot be read or holds more than
  // `maxBytes` ("larger than 1024 bytes").
  static std::optional<std::vector<uint8_t>> read(const std::filesystem::path& path, size_t maxBytes,
                                                  std::string* error = nullptr);
};

}  // namespace quorlane
