#pragma once
// A private folder in the system's temporary folder for work that helper
// programs do (the web engine's profile, the office converter's profile and
// output). A killed run cannot remove its folders, so each one holds a lock
// file that its process keeps locked while the folder lives; a later start
// removes every folder of its kind whose lock nobody holds, and never one a
// running program still uses. A folder without that lock file is not ours
// and is left alone, whatever its name.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/foundation/FileDescriptor.h"

namespace quorlane {

class ScratchFolder {
 public:
  // A new folder "PREFIX-XXXXXX" in the system's temporary folder, readable
  // by its owner only; null with `error` set when none can be made.
  static std::unique_ptr<ScratchFolder> make(const std::string& prefix, std::string* error);
  // Removes the folder with its contents, then lets go of its lock.
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Removes the folders "PREFIX-*" of this user that killed runs left in
  // `parent` (the system's temporary folder when empty); answers how many.
  static size_t removeLeftovers(const std::string& prefix, const std::filesystem::path& parent = {});

  // The lock file inside each folder.
  static constexpr const char* kLockName = ".owner.lock";

 private:
  ScratchFolder(std::filesystem::path path, int lock) : path_(std::move(path)), lock_(lock) {}

  std::filesystem::path path_;
  FileDescriptor lock_;
};

}  // namespace quorlane
