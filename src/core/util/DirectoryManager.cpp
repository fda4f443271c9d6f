#include "core/util/DirectoryManager.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/SystemError.h"
#include "platform/foundation/Utf8.h"

namespace quorlane {

namespace {

constexpr const char* kGroupIdentifier = "group.com.kestrune.quorlane";

std::filesystem::path ensured(const std::filesystem::path& folder) {
  // A folder that cannot be made shows up when a file is written into it.
  if (auto problem = Paths::ensureDirectory(folder)) QLOG_WARN("Shared folder {}: {}", folder.string(), *problem);
  return folder;
}

// The longest file name the file systems take, in bytes.
constexpr size_t kNameMax = 255;
// An extension longer than this is no extension a program reads; it is cut
// too when the name must be shortened.
constexpr size_t kLongestExtension = 32;

// `text` cut to at most `bytes` bytes, never inside a UTF-8 character.
std::string cutUtf8(const std::string& text, size_t bytes) { return text.substr(0, utf8CutLength(text, bytes)); }

}  // namespace

std::string DirectoryManager::securityApplicationGroupIdentifier() { return kGroupIdentifier; }

std::filesystem::path DirectoryManager::shareDirectoryPath() { return ensured(Paths::sharedItems()); }

std::filesystem::path DirectoryManager::shareImagesPath() {
  return ensured(Paths::sharedItems() / "Album.imgprint");
}

std::string DirectoryManager::safeFileName(const std::string& name) {
  std::string safe;
  for (char c : name) {
    auto u = static_cast<unsigned char>(c);
    bool unsafe = c == '/' || c == '\\' || u < 0x20 || u == 0x7f;
    if (safe.empty() && c == '.') continue;
    safe += unsafe ? '_' : c;
  }
  return safe.empty() ? "item" : safe;
}

std::string DirectoryManager::availableNameCandidate(const std::string& name, int32_t number) {
  // The extension is split off before the name is made safe: leading dots
  // are dropped from a name, and "..pdf" must stay a PDF, not become "pdf".
  auto dot = name.rfind('.');
  bool hasExtension = dot != std::string::npos && name.find_first_of("/\\", dot) == std::string::npos;
  std::string base = safeFileName(hasExtension ? name.substr(0, dot) : name);
  const std::string suffix = hasExtension ? name.substr(dot + 1) : std::string();
  std::string extension = suffix.empty() ? suffix : safeFileName(suffix);
  // A name too long for the file system is shortened, the extension kept.
  std::string counter = number == 0 ? std::string() : "-" + std::to_string(number);
  if (base.size() + counter.size() + 1 + extension.size() > kNameMax) {
    extension = cutUtf8(extension, kLongestExtension);
    base = cutUtf8(base, kNameMax - counter.size() - 1 - extension.size());
  }
  return base + counter + "." + extension;
}

std::optional<std::string> DirectoryManager::checkAvailableName(const std::string& name,
                                                                const std::filesystem::path& folder) {
  for (int32_t number = 0;; ++number) {
    std::string candidate = availableNameCandidate(name, number);
    int fd = ::open((folder / candidate).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      return candidate;
    }
    if (errno != EEXIST) {
      QLOG_ERROR("Cannot create {} in {}: {}", candidate, folder.string(), std::strerror(errno));
      return std::nullopt;
    }
    if (number == INT32_MAX) return std::nullopt;
  }
}

std::optional<std::string> DirectoryManager::copyUnderAvailableName(int source, const std::string& name,
                                                                   const std::filesystem::path& folder,
                                                                   std::string& error,
                                                                   const AtomicFile::Naming& naming) {
  // Piece by piece: a large document never sits in memory whole.
  AtomicFile::Filler copy = [source](int fd) -> std::optional<std::string> {
    std::vector<uint8_t> buffer(1 << 20);
    for (;;) {
      ssize_t n = ::read(source, buffer.data(), buffer.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return systemError("read");
      if (n == 0) return std::nullopt;
      if (auto problem = AtomicFile::writeAll(fd, std::span(buffer.data(), size_t(n)))) return problem;
    }
  };
  return AtomicFile::writeUnderFreeName(
      folder, [&name](int32_t number) { return availableNameCandidate(name, number); }, copy, error,
      AtomicFile::Access::ownerOnly, naming);
}

}  // namespace quorlane
