#pragma once
// The folders that the application and its share extension both use, and
// free file names in them. Both programs build this same class; it uses
// nothing but the foundation layer.

#include <filesystem>
#include <optional>
#include <string>

#include "platform/foundation/AtomicFile.h"

namespace quorlane {

class DirectoryManager {
 public:
  // The application group both programs belong to.
  static std::string securityApplicationGroupIdentifier();

  // "SharedItems" in the shared container, created when missing.
  static std::filesystem::path shareDirectoryPath();
  // "SharedItems/Album.imgprint" in the shared container, created when missing.
  static std::filesystem::path shareImagesPath();

  // Claims a free file name in the folder for `name`, which may come from
  // another program and is first reduced to one safe file name: "report.pdf",
  // else "report-1.pdf", "report-2.pdf", ... (a name without an extension
  // ends with a dot). The file is created empty and exclusively, so two
  // writers never get the same name; the caller writes into it. A name too
  // long for the file system is shortened, its extension kept. None when no
  // file can be created.
  static std::optional<std::string> checkAvailableName(const std::string& name, const std::filesystem::path& folder);
  // The `number`-th name checkAvailableName tries for `name` ("report.pdf",
  // "report-1.pdf", ...), for writers that claim the name themselves.
  static std::string availableNameCandidate(const std::string& name, int32_t number);
  // Copies what `source` reads to its end (a file or a pipe) into `folder`
  // under the first free name checkAvailableName would claim for `name`. The
  // name appears only once the whole copy is on disk, readable by the owner
  // alone, so a crash never leaves an empty or partial file behind it. The
  // name taken, or none with `error` set.
  // `naming` learns the hidden file the copy is written to before it is
  // made, as AtomicFile::writeUnderFreeName tells it.
  static std::optional<std::string> copyUnderAvailableName(int source, const std::string& name,
                                                           const std::filesystem::path& folder, std::string& error,
                                                           const AtomicFile::Naming& naming = {});

  // One path component that cannot leave its folder: path separators and
  // control characters become "_", leading dots are dropped, and an empty
  // result becomes "item".
  static std::string safeFileName(const std::string& name);
};

}  // namespace quorlane
