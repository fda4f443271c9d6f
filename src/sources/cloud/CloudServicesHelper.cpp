#include "sources/cloud/CloudServicesHelper.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>

#include "core/Globals.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/graphics/ImageDecoder.h"
#include "printing/manager/PrintManager.h"
#include "printing/providers/MSFilesToPDF.h"
#include "printing/providers/PDFPageProvider.h"
#include "printing/providers/PhotoPageProvider.h"
#include "printing/providers/SinglePhotoCache.h"
#include "printing/providers/TextPageProvider.h"
#include "core/util/DirectoryManager.h"
#include "core/util/Utils.h"
#include "sources/mail/MailText.h"

namespace quorlane {

namespace {

constexpr const char* kOpenedSubType = "url_requeset";
constexpr std::array<std::string_view, 7> kImages = {"jpeg", "png", "tiff", "gif", "bmp", "jpg", "tif"};
constexpr std::array<std::string_view, 6> kOffice = {"doc", "docx", "ppt", "pptx", "xls", "xlsx"};

template <size_t N>
bool contains(const std::array<std::string_view, N>& list, const std::string& word) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

std::string lowerExtension(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  if (!extension.empty()) extension.erase(0, 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

std::optional<std::string> readText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  if (!in || !(text << in.rdbuf())) return std::nullopt;
  return text.str();
}

void refuse(const std::filesystem::path& path, const std::string& reason) {
  std::string title = localized("document.cannot-open");
  if (size_t at = title.find("%@"); at != std::string::npos) title.replace(at, 2, path.filename().string());
  Utils::alertError(title + "\n" + reason);
}

bool print(const std::shared_ptr<PageProvider>& provider) {
  auto manager = globals().printManager;
  if (!manager) return false;
  manager->setPageProvider(provider);
  manager->print();
  return true;
}

}  // namespace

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

bool CloudServicesHelper::msOfficeFileType(const std::string& extension) const { return contains(kOffice, extension); }

bool CloudServicesHelper::canStartDownloadFileWithType(const std::string& path) const {
  auto extension = lowerExtension(path);
  return contains(kImages, extension) || extension == "pdf" || msOfficeFileType(extension);
}

std::string CloudServicesHelper::nameForImage(const std::string& path) const {
  auto extension = lowerExtension(path);
  size_t index = 3;
  if (extension.empty()) index = 0;
  else if (extension == "pdf") index = 1;
  else if (contains(kImages, extension)) index = 2;
  else if (extension == "doc" || extension == "docx") index = 4;
  else if (extension == "xls" || extension == "xlsx") index = 5;
  else if (extension == "ppt" || extension == "pptx") index = 6;
  else if (extension == "txt") index = 7;
  return index < imageNames_.size() ? imageNames_[index] : std::string();
}

bool CloudServicesHelper::openDocumentAtPath(const std::filesystem::path& path) {
  auto extension = lowerExtension(path);
  if (contains(kImages, extension)) {
    std::string error;
    auto image = gfx::ImageDecoder::load(path, &error);
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    if (image.isNull()) {
      QLOG_ERROR("cannot decode {}: {}", path.string(), error);
      refuse(path, localized("document.bad-image"));
      return false;
    }
    auto provider = std::make_shared<PhotoPageProvider>();
    provider->setPhotoCache(std::make_shared<SinglePhotoCache>(std::move(image)));
    provider->setContentSubType(std::string(kOpenedSubType));
    return print(provider);
  }
  if (msOfficeFileType(extension)) {
    MSFilesToPDF::shared()->convertToPDF(path, extension);
    return true;
  }
  if (extension == "txt") {
    auto raw = readText(path);
    if (!raw) {
      QLOG_ERROR("cannot read {}", path.string());
      refuse(path, localized("cloud.text-unreadable"));
      return false;
    }
    // Text that is no UTF-8 is read byte by byte as ISO 8859-1, so no file
    // is refused for its encoding.
    std::string text = MailText::isValidUtf8(*raw) ? std::move(*raw) : MailText::latin1ToUtf8(*raw);
    return print(std::make_shared<TextPageProvider>(std::vector<std::string>{std::move(text)}));
  }
  auto provider = std::make_shared<PDFPageProvider>(path);
  if (auto problem = provider->open()) {
    QLOG_ERROR("cannot open {}: {}", path.string(), *problem);
    refuse(path, localized(*problem == gfx::PdfDocument::kPasswordError ? "document.password"
                           : *problem == PDFPageProvider::kNoPagesError  ? "document.no-pages"
                                                                         : "document.not-pdf"));
    return false;
  }
  provider->setContentSubType(std::string(kOpenedSubType));
  return print(provider);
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
