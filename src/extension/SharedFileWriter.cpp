#include "extension/SharedFileWriter.h"

#include <fstream>
#include <iterator>

#include "core/util/DirectoryManager.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Log.h"

namespace quorlane {

std::optional<std::filesystem::path> SharedFileWriter::write(const std::filesystem::path& folder,
                                                             const std::string& name,
                                                             const std::vector<uint8_t>& bytes, std::string& error) {
  if (folder.empty()) {
    error = "no shared folder";
    return std::nullopt;
  }
  auto claimed = DirectoryManager::checkAvailableName(name, folder);
  if (!claimed) {
    error = "no free name for " + name + " in " + folder.string();
    return std::nullopt;
  }
  auto target = folder / *claimed;
  // A shared item is the user's document: only its owner reads it.
  auto problem = AtomicFile::write(target, bytes);
  if (!problem) return target;
  error = *problem;
  std::error_code ignored;
  std::filesystem::remove(target, ignored);
  QLOG_ERROR("Cannot save {}: {}", target.string(), error);
  return std::nullopt;
}

std::optional<std::filesystem::path> SharedFileWriter::copy(const std::filesystem::path& folder,
                                                            const std::string& name,
                                                            const std::filesystem::path& source, std::string& error) {
  std::ifstream in(source, std::ios::binary);
  if (!in) {
    error = "cannot read " + source.string();
    return std::nullopt;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    error = "cannot read " + source.string();
    return std::nullopt;
  }
  return write(folder, name, bytes, error);
}

}  // namespace quorlane
