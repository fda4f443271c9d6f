#include "platform/foundation/TypeIdentifiers.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace quorlane::uttype {

namespace {

// Each type with its direct parent; the roots have none.
const std::map<std::string, std::string>& parents() {
  static const std::map<std::string, std::string> table = {
      {kJPEG, kImage},        {kJPEG2000, kImage}, {kTIFF, kImage},  {kGIF, kImage},
      {kPNG, kImage},         {kBMP, kImage},      {kImage, kData},  {kPropertyList, kData},
      {kFileURL, kURL},       {kPlainText, kText}, {kText, kData},
      {kPDF, kCompositeContent},  {kCompositeContent, kContent}, {kContent, kData},
      {kWordDoc, kContent},       {kExcelXls, kContent},         {kPowerPointPpt, kContent},
      {kWordDocx, kCompositeContent}, {kExcelXlsx, kCompositeContent}, {kPowerPointPptx, kCompositeContent},
  };
  return table;
}

}  // namespace

bool conformsTo(const std::string& type, const std::string& parent) {
  std::string current = type;
  for (int depth = 0; depth < 8; ++depth) {
    if (current == parent) return true;
    auto it = parents().find(current);
    if (it == parents().end()) return false;
    current = it->second;
  }
  return false;
}

std::optional<std::string> imageTypeForExtension(std::string extension) {
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  static const std::map<std::string, std::string> table = {
      {"jpg", kJPEG}, {"jpeg", kJPEG}, {"jpe", kJPEG}, {"jp2", kJPEG2000}, {"j2k", kJPEG2000},
      {"tif", kTIFF}, {"tiff", kTIFF}, {"gif", kGIF},  {"png", kPNG},      {"bmp", kBMP},
  };
  auto it = table.find(extension);
  if (it == table.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> preferredTypeForExtension(std::string extension) {
  if (auto image = imageTypeForExtension(extension)) return image;
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  static const std::map<std::string, std::string> table = {
      {"pdf", kPDF},        {"txt", kPlainText},   {"text", kPlainText}, {"doc", kWordDoc},
      {"xls", kExcelXls},   {"ppt", kPowerPointPpt}, {"docx", kWordDocx}, {"xlsx", kExcelXlsx},
      {"pptx", kPowerPointPptx},
  };
  auto it = table.find(extension);
  if (it == table.end()) return std::nullopt;
  return it->second;
}

}  // namespace quorlane::uttype
