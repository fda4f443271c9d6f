/*
 * Maps file name extensions and media types to type identifiers and document kinds, and answers
 * whether one type conforms to another. Two static tables carry the data: one links each type to
 * its direct parent, the other links each lower-case extension to a type and a kind. conformsTo
 * walks the parent chain. The extension lookups lower-case their input first, except documentKind,
 * which expects it already lowered.
 */
#include "platform/foundation/TypeIdentifiers.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "platform/foundation/TextCase.h"

namespace quorlane::uttype {

namespace {

// Each type with its direct parent; the roots have none.
const std::map<std::string, std::string>& parents() {
  // A type without an entry is a root. Example chain: kPDF to kCompositeContent to kContent to
  // kData.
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

// Kind None marks an extension whose type is known but which is not offered as a document: "jpe"
// still gives kJPEG to imageTypeForExtension, but documentKind answers None for it.
struct Extension {
  const char* type;
  DocumentKind kind;
};

// Every file name extension the program knows, in lower case.
const std::map<std::string, Extension>& extensions() {
  using enum DocumentKind;
  static const std::map<std::string, Extension> table = {
      {"jpg", {kJPEG, Image}},           {"jpeg", {kJPEG, Image}},         {"jpe", {kJPEG, None}},
      {"jp2", {kJPEG2000, None}},        {"j2k", {kJPEG2000, None}},       {"tif", {kTIFF, Image}},
      {"tiff", {kTIFF, Image}},          {"gif", {kGIF, Image}},           {"png", {kPNG, Image}},
      {"bmp", {kBMP, Image}},            {"pdf", {kPDF, PDF}},             {"txt", {kPlainText, PlainText}},
      {"text", {kPlainText, None}},      {"doc", {kWordDoc, Word}},        {"docx", {kWordDocx, Word}},
      {"xls", {kExcelXls, Spreadsheet}}, {"xlsx", {kExcelXlsx, Spreadsheet}},
      {"ppt", {kPowerPointPpt, Presentation}}, {"pptx", {kPowerPointPptx, Presentation}},
  };
  return table;
}

// The key must already be lower case, so "JPG" finds nothing here.
const Extension* find(const std::string& lowerExtension) {
  auto it = extensions().find(lowerExtension);
  return it == extensions().end() ? nullptr : &it->second;
}

}  // namespace

bool conformsTo(const std::string& type, const std::string& parent) {
  std::string current = type;
  // The longest chain in the table is four types, so a limit of eight ends the walk even if the
  // table ever formed a loop.
  for (int depth = 0; depth < 8; ++depth) {
    // This is checked before the lookup, so every type, root or unknown, conforms to itself.
    if (current == parent) return true;
    auto it = parents().find(current);
    if (it == parents().end()) return false;
    current = it->second;
  }
  return false;
}

// Example: "PNG" becomes "png", which gives kPNG; kPNG conforms to kImage, so it is answered.
// "pdf" gives kPDF, whose chain never reaches kImage, so the answer is nullopt.
std::optional<std::string> imageTypeForExtension(std::string extension) {
  const Extension* known = find(lowercase(std::move(extension)));
  if (!known || !conformsTo(known->type, kImage)) return std::nullopt;
  return known->type;
}

std::optional<std::string> preferredTypeForExtension(std::string extension) {
  const Extension* known = find(lowercase(std::move(extension)));
  if (!known) return std::nullopt;
  return known->type;
}

std::string lowerExtension(const std::filesystem::path& file) {
  // Example: "Photo.JPG" has the extension ".JPG", the dot is dropped, and the result is "jpg". A
  // name with no extension gives an empty string, which matches no key.
  std::string extension = file.extension().string();
  if (!extension.empty()) extension.erase(0, 1);
  return lowercase(std::move(extension));
}

// "PDF" in upper case gives None; pass the result of lowerExtension instead.
DocumentKind documentKind(const std::string& lowerExtension) {
  const Extension* known = find(lowerExtension);
  return known ? known->kind : DocumentKind::None;
}

bool isOfficeDocument(DocumentKind kind) {
  return kind == DocumentKind::Word || kind == DocumentKind::Spreadsheet || kind == DocumentKind::Presentation;
}

// Images are previewable but not paged.
bool isPagedDocument(DocumentKind kind) { return kind == DocumentKind::PDF || isOfficeDocument(kind); }

std::optional<std::string> documentExtensionForMediaType(const std::string& mediaType) {
  static const std::map<std::string, std::string, std::less<>> table = {
      {"application/pdf", "pdf"},
      {"application/msword", "doc"},
      {"application/vnd.openxmlformats-officedocument.wordprocessingml.document", "docx"},
      {"application/vnd.ms-excel", "xls"},
      {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", "xlsx"},
      {"application/vnd.ms-powerpoint", "ppt"},
      {"application/vnd.openxmlformats-officedocument.presentationml.presentation", "pptx"},
  };
  // The lookup is exact after lowering, so "Application/PDF" matches, but a value with parameters
  // such as "; charset" finds nothing.
  auto it = table.find(lowercase(mediaType));
  if (it == table.end()) return std::nullopt;
  return it->second;
}

bool isPreviewable(DocumentKind kind) {
  return kind == DocumentKind::Image || kind == DocumentKind::PDF || isOfficeDocument(kind);
}

std::set<std::string> printableExtensions(std::initializer_list<const char*> types) {
  std::set<std::string> printable;
  for (const auto& [extension, known] : extensions()) {
    // Entries of kind None are never listed, even when their type conforms. This leaves out "jpe",
    // "jp2", "j2k" and "text".
    if (known.kind == DocumentKind::None) continue;
    // clang 14 cannot capture a structured binding: the lambda takes a copy's reference.
    const auto& knownType = known.type;
    // Example: the types {kImage} give jpg, jpeg, tif, tiff, gif, png and bmp.
    if (std::any_of(types.begin(), types.end(), [&](const char* type) { return conformsTo(knownType, type); })) {
      printable.insert(extension);
    }
  }
  return printable;
}

}  // namespace quorlane::uttype
