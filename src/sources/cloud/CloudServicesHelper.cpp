#include "sources/cloud/CloudServicesHelper.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>

namespace quorlane {

CloudServicesHelper& CloudServicesHelper::shared() {
  static CloudServicesHelper helper;
  return helper;
}

bool CloudServicesHelper::canStartDownloadFileWithType(const std::string& path) const {
  static constexpr std::array<std::string_view, 14> kPrintable = {
      "jpeg", "png", "tiff", "gif", "bmp", "jpg", "tif", "pdf", "doc", "docx", "ppt", "pptx", "xls", "xlsx"};
  std::string extension = std::filesystem::path(path).extension().string();
  if (extension.empty()) return false;
  extension.erase(0, 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return std::find(kPrintable.begin(), kPrintable.end(), extension) != kPrintable.end();
}

}  // namespace quorlane
