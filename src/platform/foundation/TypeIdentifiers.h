#pragma once
// Uniform type identifiers of files and shared items and the conformance
// between them ("public.png" is an image, a file URL is a URL, plain text is
// text), with the type a file name extension stands for.

#include <optional>
#include <string>

namespace quorlane::uttype {

inline constexpr const char* kJPEG = "public.jpeg";
inline constexpr const char* kJPEG2000 = "public.jpeg-2000";
inline constexpr const char* kTIFF = "public.tiff";
inline constexpr const char* kGIF = "com.compuserve.gif";
inline constexpr const char* kPNG = "public.png";
inline constexpr const char* kBMP = "com.microsoft.bmp";
inline constexpr const char* kImage = "public.image";
inline constexpr const char* kPropertyList = "com.apple.property-list";
inline constexpr const char* kURL = "public.url";
inline constexpr const char* kFileURL = "public.file-url";
inline constexpr const char* kText = "public.text";
inline constexpr const char* kPlainText = "public.plain-text";
inline constexpr const char* kData = "public.data";
inline constexpr const char* kContent = "public.content";
inline constexpr const char* kCompositeContent = "public.composite-content";
inline constexpr const char* kPDF = "com.adobe.pdf";
inline constexpr const char* kWordDoc = "com.microsoft.word.doc";
inline constexpr const char* kExcelXls = "com.microsoft.excel.xls";
inline constexpr const char* kPowerPointPpt = "com.microsoft.powerpoint.ppt";
inline constexpr const char* kWordDocx = "org.openxmlformats.wordprocessingml.document";
inline constexpr const char* kExcelXlsx = "org.openxmlformats.spreadsheetml.sheet";
inline constexpr const char* kPowerPointPptx = "org.openxmlformats.presentationml.presentation";

// Whether `type` is `parent` or descends from it.
bool conformsTo(const std::string& type, const std::string& parent);
// The image type of a file name extension (any case), if it names an image.
std::optional<std::string> imageTypeForExtension(std::string extension);
// The preferred type of a file name extension (any case): images, PDF, plain
// text and the office documents; none for others.
std::optional<std::string> preferredTypeForExtension(std::string extension);

}  // namespace quorlane::uttype
