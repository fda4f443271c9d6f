#include "extension/SharedFileWriter.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/foundation/Log.h"
#include "core/util/DirectoryManager.h"

namespace quorlane {

namespace {

bool writeAll(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.flush();
  return static_cast<bool>(out);
}

}  // namespace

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
  auto temporary = folder / ("." + *claimed + "." + std::to_string(::getpid()) + ".part");
  std::error_code code;
  if (writeAll(temporary, bytes)) {
    std::filesystem::rename(temporary, target, code);
    if (!code) return target;
    error = code.message();
  } else {
    error = std::string("cannot write: ") + std::strerror(errno);
  }
  std::filesystem::remove(temporary, code);
  std::filesystem::remove(target, code);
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
