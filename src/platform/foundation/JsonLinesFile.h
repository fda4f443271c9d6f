#pragma once
// Appends one JSON object per line to a file; safe from any thread. The
// stand-ins of outside service clients record what they would have sent.

#include <filesystem>
#include <mutex>
#include <nlohmann/json_fwd.hpp>

namespace quorlane {

class JsonLinesFile {
 public:
  explicit JsonLinesFile(std::filesystem::path path) : path_(std::move(path)) {}
  const std::filesystem::path& path() const { return path_; }
  // Answers false when the line could not be written.
  bool append(const nlohmann::json& object);

 private:
  std::filesystem::path path_;
  std::mutex mutex_;
};

}  // namespace quorlane
