#include "sources/cloud/CloudServicesHelper.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/DocumentOpener.h"
#include "core/util/DirectoryManager.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/TypeIdentifiers.h"

namespace quorlane {

CloudServicesHelper& CloudServicesHelper::shared() {
  static CloudServicesHelper* helper = new CloudServicesHelper();
  return *helper;
}

CloudServicesHelper::CloudServicesHelper()
    : imageNames_{"icon_folder", "icon_pdf",        "icon_image",     "icon_blank",
                  "icon_word",   "icon_excel",      "icon_powerpoint", "icon_plain_text"} {}

bool CloudServicesHelper::isFolder(const std::string& type) const {
  return type == "folder" || type == "album" || type == "application/vnd.google-apps.folder";
}

bool CloudServicesHelper::msOfficeFileType(const std::string& extension) const {
  return uttype::isOfficeDocument(uttype::documentKind(extension));
}

bool CloudServicesHelper::canStartDownloadFileWithType(const std::string& path) const {
  return uttype::isPreviewable(uttype::documentKind(uttype::lowerExtension(path)));
}

std::string CloudServicesHelper::nameForImage(const std::string& path) const {
  using enum uttype::DocumentKind;
  auto extension = uttype::lowerExtension(path);
  size_t index = 0;
  switch (uttype::documentKind(extension)) {
    case None: index = extension.empty() ? 0 : 3; break;
    case PDF: index = 1; break;
    case Image: index = 2; break;
    case Word: index = 4; break;
    case Spreadsheet: index = 5; break;
    case Presentation: index = 6; break;
    case PlainText: index = 7; break;
  }
  return index < imageNames_.size() ? imageNames_[index] : std::string();
}

std::vector<nlohmann::json> CloudServicesHelper::objectsIn(const nlohmann::json& reply, const char* key) {
  std::vector<nlohmann::json> objects;
  if (!reply.is_object() || !reply.contains(key) || !reply[key].is_array()) return objects;
  for (const auto& value : reply[key]) {
    if (value.is_object()) objects.push_back(value);
  }
  return objects;
}

bool CloudServicesHelper::openDocumentAtPath(const std::filesystem::path& path) {
  auto opener = DocumentOpener::shared();
  if (!opener) {
    QLOG_ERROR("{} not printed: no document opener", path.string());
    return false;
  }
  return opener->printFetchedFile(path);
}

std::optional<std::filesystem::path> CloudServicesHelper::tempFolder() {
  auto folder = Paths::temp();
  if (auto problem = Paths::ensureDirectory(folder)) {
    QLOG_ERROR("cannot create {}: {}", folder.string(), *problem);
    return std::nullopt;
  }
  return folder;
}

std::function<std::string(int32_t)> CloudServicesHelper::freeNames(const std::string& name) {
  // A service's name never leaves Temp and never replaces another file; it
  // is claimed only once the whole file is on disk.
  return [name](int32_t number) { return DirectoryManager::availableNameCandidate(name, number); };
}

std::optional<std::filesystem::path> CloudServicesHelper::saveToTemp(const std::string& name,
                                                                     const std::vector<uint8_t>& bytes,
                                                                     bool replacing) {
  auto folder = tempFolder();
  if (!folder) return std::nullopt;
  std::string problem;
  std::optional<std::filesystem::path> saved;
  if (replacing) {
    // The file appears under its name only complete, and owner-only.
    if (auto failure = AtomicFile::write(*folder / name, bytes)) {
      problem = *failure;
    } else {
      saved = *folder / name;
    }
  } else if (auto taken = AtomicFile::writeUnderFreeName(*folder, freeNames(name), bytes, problem)) {
    saved = *folder / *taken;
  }
  if (!saved) QLOG_ERROR("cannot write {} into {}: {}", name, folder->string(), problem);
  return saved;
}

std::optional<std::filesystem::path> CloudServicesHelper::createDownloadFile() {
  auto folder = tempFolder();
  if (!folder) return std::nullopt;
  // mkstemp makes the file owner-only and never reuses one.
  std::string pattern = (*folder / ".download-XXXXXX").string();
  int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    QLOG_ERROR("cannot create a download file in {}: {}", folder->string(), std::strerror(errno));
    return std::nullopt;
  }
  ::close(fd);
  return std::filesystem::path(pattern);
}

std::optional<std::filesystem::path> CloudServicesHelper::moveIntoTemp(const std::string& name,
                                                                       const std::filesystem::path& download,
                                                                       bool replacing) {
  auto folder = tempFolder();
  std::error_code error;
  std::string problem;
  if (!folder) {
    problem = "no Temp folder";
  } else if (replacing) {
    // Both lie in Temp: the rename shows the whole file at once.
    std::filesystem::rename(download, *folder / name, error);
    if (!error) return *folder / name;
    problem = error.message();
  } else if (auto taken = AtomicFile::moveUnderFreeName(download, *folder, freeNames(name), problem)) {
    return *folder / *taken;
  }
  QLOG_ERROR("cannot name the download {} in Temp: {}", name, problem);
  std::filesystem::remove(download, error);
  return std::nullopt;
}

}  // namespace quorlane
