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
  // A shared item is the user's document: only its owner reads it.
  auto taken = AtomicFile::writeUnderFreeName(
      folder, [&name](int32_t number) { return DirectoryManager::availableNameCandidate(name, number); }, bytes,
      error);
  if (taken) return folder / *taken;
  QLOG_ERROR("Cannot save {} in {}: {}", name, folder.string(), error);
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
