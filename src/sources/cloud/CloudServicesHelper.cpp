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

std::optional<std::filesystem::path> CloudServicesHelper::tempTarget(const std::string& name, bool replacing) {
  auto folder = Paths::temp();
  if (auto problem = Paths::ensureDirectory(folder)) {
    QLOG_ERROR("cannot create {}: {}", folder.string(), *problem);
    return std::nullopt;
  }
  if (replacing) return folder / name;
  // A free, safe name, reserved by creating it: the service's name never
  // leaves Temp and never replaces another file.
  if (auto free = DirectoryManager::checkAvailableName(name, folder)) return folder / *free;
  QLOG_ERROR("cannot write {} into {}: no free name", name, folder.string());
  return std::nullopt;
}

std::optional<std::filesystem::path> CloudServicesHelper::saveToTemp(const std::string& name,
                                                                     const std::vector<uint8_t>& bytes,
                                                                     bool replacing) {
  auto target = tempTarget(name, replacing);
  if (!target) return std::nullopt;
  // The file appears under its name only complete, and owner-only.
  if (auto problem = AtomicFile::write(*target, bytes)) {
    QLOG_ERROR("cannot write {} into {}: {}", name, target->parent_path().string(), *problem);
    std::error_code ignored;
    if (!replacing) std::filesystem::remove(*target, ignored);
    return std::nullopt;
  }
  return target;
}

std::optional<std::filesystem::path> CloudServicesHelper::createDownloadFile() {
  auto folder = Paths::temp();
  if (auto problem = Paths::ensureDirectory(folder)) {
    QLOG_ERROR("cannot create {}: {}", folder.string(), *problem);
    return std::nullopt;
  }
  // mkstemp makes the file owner-only and never reuses one.
  std::string pattern = (folder / ".download-XXXXXX").string();
  int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    QLOG_ERROR("cannot create a download file in {}: {}", folder.string(), std::strerror(errno));
    return std::nullopt;
  }
  ::close(fd);
  return std::filesystem::path(pattern);
}

std::optional<std::filesystem::path> CloudServicesHelper::moveIntoTemp(const std::string& name,
                                                                       const std::filesystem::path& download,
                                                                       bool replacing) {
  std::error_code error;
  auto target = tempTarget(name, replacing);
  if (target) {
    // Both lie in Temp: the rename shows the whole file at once.
    std::filesystem::rename(download, *target, error);
    if (!error) return target;
    QLOG_ERROR("cannot name the download {} in {}: {}", name, target->parent_path().string(), error.message());
    if (!replacing) std::filesystem::remove(*target, error);
  }
  std::filesystem::remove(download, error);
  return std::nullopt;
}

}  // namespace quorlane
