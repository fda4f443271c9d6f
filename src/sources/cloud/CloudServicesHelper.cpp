#include "sources/cloud/CloudServicesHelper.h"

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

bool CloudServicesHelper::openDocumentAtPath(const std::filesystem::path& path) {
  auto opener = DocumentOpener::shared();
  if (!opener) {
    QLOG_ERROR("{} not printed: no document opener", path.string());
    return false;
  }
  return opener->printFetchedFile(path);
}

std::optional<std::filesystem::path> CloudServicesHelper::saveToTemp(const std::string& name,
                                                                     const std::vector<uint8_t>& bytes,
                                                                     bool replacing) {
  auto folder = Paths::temp();
  if (auto problem = Paths::ensureDirectory(folder)) {
    QLOG_ERROR("cannot create {}: {}", folder.string(), *problem);
    return std::nullopt;
  }
  std::optional<std::filesystem::path> target;
  if (replacing) {
    target = folder / name;
  } else if (auto free = DirectoryManager::checkAvailableName(name, folder)) {
    // A free, safe name, reserved by creating it: the service's name never
    // leaves Temp and never replaces another file.
    target = folder / *free;
  } else {
    QLOG_ERROR("cannot write {} into {}: no free name", name, folder.string());
    return std::nullopt;
  }
  // The file appears under its name only complete, and owner-only.
  if (auto problem = AtomicFile::write(*target, bytes)) {
    QLOG_ERROR("cannot write {} into {}: {}", name, folder.string(), *problem);
    std::error_code ignored;
    if (!replacing) std::filesystem::remove(*target, ignored);
    return std::nullopt;
  }
  return target;
}

}  // namespace quorlane
