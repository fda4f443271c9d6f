#pragma once
// Writes one file into a shared folder under a free name: the name is made
// safe, the bytes go to a hidden temporary file, and only that complete file
// claims the name, so the reader (and the next start after a crash) sees the
// file complete or not at all. On failure nothing is left behind.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quorlane {

class SharedFileWriter {
 public:
  // The path written, or none with `error` set.
  static std::optional<std::filesystem::path> write(const std::filesystem::path& folder, const std::string& name,
                                                     const std::vector<uint8_t>& bytes, std::string& error);
  // A byte copy of `source`.
  static std::optional<std::filesystem::path> copy(const std::filesystem::path& folder, const std::string& name,
                                                    const std::filesystem::path& source, std::string& error);
};

}  // namespace quorlane
