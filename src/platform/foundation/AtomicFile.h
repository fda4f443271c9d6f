#pragma once
// Files replaced whole. The bytes go to a hidden temporary file beside the
// target, reach the disk, and only then take the target's name, and the
// rename itself is flushed: a reader, or the next start after a crash or a
// full disk, finds the old file or the new one, never part of either. On
// failure the temporary file is gone and the old file stays as it was.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace quorlane {

class AtomicFile {
 public:
  // Who may read the file written.
  enum class Access {
    ownerOnly,  // read and write for the owner, nobody else (tokens, settings, downloads)
    umask,      // what the process's umask leaves of read and write for all, as for any new file
  };

  // Writes `bytes` to `path`, whose folder must exist. None on success, else
  // the reason ("rename: No space left on device").
  static std::optional<std::string> write(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                                          Access access = Access::ownerOnly);

  // Writes `bytes` as a new file in `folder` under the first of the names
  // `nameFor(0)`, `nameFor(1)`, ... that no file has. The name is claimed only
  // once the bytes are on disk, so no reader and no crash ever finds it on an
  // empty or partial file. The name taken, or none with `error` set.
  static std::optional<std::string> writeUnderFreeName(const std::filesystem::path& folder,
                                                       const std::function<std::string(int32_t)>& nameFor,
                                                       std::span<const uint8_t> bytes, std::string& error,
                                                       Access access = Access::ownerOnly);

  // Gives the finished `file`, which lies in `folder`, the first free name of
  // `nameFor(0)`, `nameFor(1)`, ... once its bytes are on disk, as
  // writeUnderFreeName does; `file` itself is gone afterwards either way.
  static std::optional<std::string> moveUnderFreeName(const std::filesystem::path& file,
                                                      const std::filesystem::path& folder,
                                                      const std::function<std::string(int32_t)>& nameFor,
                                                      std::string& error);
  // The same with bytes that `fill` writes to the open descriptor it is
  // given, piece by piece, so a large file never sits in memory whole; it
  // answers none, or why it stopped (the file is then dropped).
  // `naming`, when given, learns the hidden file's path before the file is
  // made, so that a caller can claim it as its own before a kill at any
  // moment could leave it behind unclaimed.
  using Filler = std::function<std::optional<std::string>(int fd)>;
  using Naming = std::function<void(const std::filesystem::path& temporary)>;
  static std::optional<std::string> writeUnderFreeName(const std::filesystem::path& folder,
                                                       const std::function<std::string(int32_t)>& nameFor,
                                                       const Filler& fill, std::string& error,
                                                       Access access = Access::ownerOnly, const Naming& naming = {});
  // Writes every byte of `bytes` to `fd`; none, or the reason it failed.
  static std::optional<std::string> writeAll(int fd, std::span<const uint8_t> bytes);

  // Whether `name` is that of a hidden temporary file these writes make
  // (".quorlane-write-1a2b3c4d", whatever the target's name).
  static bool isTemporaryName(const std::string& name);
  // The random part of such a name ("1a2b3c4d"); empty for any other name.
  static std::string temporarySuffix(const std::string& name);
  // Removes the hidden temporary files that writes into `folder` left when
  // their process was killed; answers how many. Only for a caller that knows
  // no other process writes into `folder` now (it holds the folder's lock).
  static size_t removeLeftovers(const std::filesystem::path& folder);
};

}  // namespace quorlane
