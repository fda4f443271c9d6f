#pragma once
// Archive files on disk: read whole, written so that a crash or a full disk
// never leaves a half-written file in place, readable by the owner only (the
// archives hold account tokens), and moved aside rather than overwritten when
// they cannot be read.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace quorlane {

class ArchiveFile {
 public:
  // Which version of a file is on disk, without reading it: a file written
  // again (replaced whole), changed or removed has another stamp.
  struct Stamp {
    uint64_t device = 0, inode = 0;
    int64_t size = 0, changedNanoseconds = 0;
    bool operator==(const Stamp&) const = default;
  };

  // The largest archive read: far above any store's, far below memory.
  static constexpr size_t kMaxBytes = size_t(64) << 20;

  // The whole file. None with an empty `error` when there is no such file,
  // none with the reason when it cannot be read or is over kMaxBytes.
  static std::optional<Bytes> read(const std::filesystem::path& path, std::string* error = nullptr);

  // Replaces `path` whole with an owner-only file (see AtomicFile); creates
  // the folder when missing. None on success, else the reason (the old file
  // stays as it was).
  static std::optional<std::string> writeAtomically(const std::filesystem::path& path, const Bytes& bytes);

  // Renames the file to "<name>.bad-<UTC time>" (with "-1", "-2", ... when
  // that exists) in the same folder, never replacing anything; answers the
  // new path, or none when the rename failed.
  static std::optional<std::filesystem::path> moveAside(const std::filesystem::path& path);

  // The file's stamp; none when there is no such file.
  static std::optional<Stamp> stamp(const std::filesystem::path& path);
};

}  // namespace quorlane
