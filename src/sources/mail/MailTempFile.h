#pragma once
// A file of the mail client's own in Temp, readable by its owner only, that
// holds bytes too large to keep in memory (a large literal, a decoded
// attachment). The file is removed when the last holder lets go of it.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace quorlane {

class MailTempFile {
 public:
  // A new empty file in Temp; none with `error` when it cannot be made.
  static std::shared_ptr<MailTempFile> create(std::string& error);
  ~MailTempFile();
  MailTempFile(const MailTempFile&) = delete;
  MailTempFile& operator=(const MailTempFile&) = delete;

  const std::filesystem::path& path() const { return path_; }
  uint64_t size() const { return size_; }
  // Appends; false once any write failed.
  bool append(std::string_view bytes);
  // Ends writing; false when a write failed.
  bool finish();
  // The whole content; for parts small enough to show.
  std::optional<Bytes> readAll() const;
  // Places a copy of the content at `target`, a new file.
  bool copyTo(const std::filesystem::path& target, std::string& error) const;

 private:
  MailTempFile(std::filesystem::path path, int fd) : path_(std::move(path)), fd_(fd) {}
  std::filesystem::path path_;
  int fd_;
  uint64_t size_ = 0;
  bool failed_ = false;
};

}  // namespace quorlane
