#pragma once
// Writes one file into a shared folder under a free name: the name is made
// safe, the bytes go to a hidden temporary file, and only that complete file
// claims the name, so the reader (and the next start after a crash) sees the
// file complete or not at all. On failure nothing is left behind.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorlane {

class InstanceLock;

class SharedFileWriter {
 public:
  // The hold of one qfpext run on the shared folder, beside any other qfpext
  // at work. A run that finds no other first removes the hidden files that
  // writes of killed runs left in SharedItems and its album. Null, with
  // `error` set, when the folder's lock cannot be taken.
  static std::unique_ptr<InstanceLock> holdSharedFolder(std::string& error);
  // The lock file in the shared container.
  static constexpr const char* kLockName = "qfpext.lock";

  // The path written, or none with `error` set.
  static std::optional<std::filesystem::path> write(const std::filesystem::path& folder, const std::string& name,
                                                     const std::vector<uint8_t>& bytes, std::string& error);
  // A byte copy of `source`, streamed a piece at a time, so a file of any
  // size takes the same memory. When `stop` answers true between pieces the
  // copy ends, nothing of it kept, with the error "cancelled".
  static std::optional<std::filesystem::path> copy(const std::filesystem::path& folder, const std::string& name,
                                                    const std::filesystem::path& source, std::string& error,
                                                    const std::function<bool()>& stop = {});
  // Gives `file` a modification time after that of every other file in its
  // folder: the album has no index, and its readers list the pictures by
  // that time, so they come in the order they were shared even when two are
  // written within one tick of the file system's clock.
  static void markNewest(const std::filesystem::path& file);

  // The bytes one piece of a copy moves.
  static constexpr size_t kCopyPiece = 1 << 20;
};

}  // namespace quorlane
