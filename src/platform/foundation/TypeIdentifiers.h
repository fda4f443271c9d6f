#pragma once
// Uniform type identifiers of files and shared items and the conformance
// between them ("public.png" is an image, a file URL is a URL, plain text is
// text), with the type a file name extension stands for and what the program
// prints a file of that extension as. This is the program's one table of file
// name extensions.

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <set>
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

// What the program prints a file as, by its extension. Only the usual
// spellings count: a ".jpe" or ".text" file has a type but is not printed
// by its name.
enum class DocumentKind { None, Image, PDF, PlainText, Word, Spreadsheet, Presentation };

// The file name's extension in lower case, without its dot; empty for none.
std::string lowerExtension(const std::filesystem::path& file);
// The kind of a lower-case extension (as lowerExtension gives it).
DocumentKind documentKind(const std::string& lowerExtension);
// Word, spreadsheet and presentation files: printed through the office converter.
bool isOfficeDocument(DocumentKind kind);
// PDF and office documents: what is printed as the pages it holds.
bool isPagedDocument(DocumentKind kind);
// The extension of a PDF or office document's media type ("application/pdf":
// "pdf"), in lower case; none for any other type.
std::optional<std::string> documentExtensionForMediaType(const std::string& mediaType);
// Images, PDF and office documents: what a print preview takes as it comes.
// Plain text needs laying out first, which only some sources do.
bool isPreviewable(DocumentKind kind);
// The lower-case extensions the program prints whose type conforms to one of
// `types`; every printed extension by default.
std::set<std::string> printableExtensions(std::initializer_list<const char*> types = {kData});

}  // namespace quorlane::uttype
