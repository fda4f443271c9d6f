// The one table of file name extensions: what each one is printed as, the
// type it stands for, and the extension sets the pickers offer.

#include <gtest/gtest.h>

#include "platform/foundation/TypeIdentifiers.h"

namespace quorlane::uttype {
namespace {

// lowerExtension takes the lowercased text after the final dot, and a leading-dot name like ".pdf"
// counts as having no extension. Only the listed extensions have a printable kind. Some others,
// like jpe, jp2 and text, still map to a type, while html and zip map to none. Plain text has a
// kind but is not previewable.
TEST(TypeIdentifiersTest, ExtensionsGiveTheirKindAndType) {
  using enum DocumentKind;
  struct Case {
    const char* file;
    DocumentKind kind;
    const char* type;  // null: none
    bool previewable;
  };
  const Case cases[] = {
      {"a.jpg", Image, kJPEG, true},          {"a.JPEG", Image, kJPEG, true},
      {"scan.Tif", Image, kTIFF, true},       {"scan.tiff", Image, kTIFF, true},
      {"a.gif", Image, kGIF, true},           {"a.png", Image, kPNG, true},
      {"a.bmp", Image, kBMP, true},           {"/x/Report.PDF", PDF, kPDF, true},
      {"notes.txt", PlainText, kPlainText, false},
      {"letter.doc", Word, kWordDoc, true},   {"letter.DOCX", Word, kWordDocx, true},
      {"sheet.xls", Spreadsheet, kExcelXls, true}, {"sheet.xlsx", Spreadsheet, kExcelXlsx, true},
      {"talk.ppt", Presentation, kPowerPointPpt, true}, {"talk.pptx", Presentation, kPowerPointPptx, true},
      // Known types the program does not print by name.
      {"a.jpe", None, kJPEG, false},          {"a.jp2", None, kJPEG2000, false},
      {"notes.text", None, kPlainText, false},
      {"page.html", None, nullptr, false},    {"archive.pdf.zip", None, nullptr, false},
      {"README", None, nullptr, false},       {".pdf", None, nullptr, false},
      {"", None, nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string extension = lowerExtension(c.file);
    EXPECT_EQ(documentKind(extension), c.kind);
    EXPECT_EQ(isPreviewable(documentKind(extension)), c.previewable);
    EXPECT_EQ(preferredTypeForExtension(extension), c.type ? std::optional<std::string>(c.type) : std::nullopt);
  }
  // The kind is looked up as written: callers lower the extension first.
  EXPECT_EQ(documentKind("PDF"), None);
  // Unlike documentKind, imageTypeForExtension matches any case, so "JPE" still gives JPEG. An
  // extension that is not an image type gives none.
  EXPECT_EQ(imageTypeForExtension("JPE"), kJPEG);
  EXPECT_EQ(imageTypeForExtension("pdf"), std::nullopt);
  EXPECT_TRUE(isOfficeDocument(Word) && isOfficeDocument(Spreadsheet) && isOfficeDocument(Presentation));
  EXPECT_FALSE(isOfficeDocument(PDF) || isOfficeDocument(PlainText) || isOfficeDocument(Image));
}

// printableExtensions answers the printable extensions conforming to any of the given types.
// kContent brings in PDF and the office formats, while bmp, gif and tiff stay out unless an image
// type that covers them is given. With no argument it answers the whole set.
TEST(TypeIdentifiersTest, PrintableExtensionsByType) {
  using Set = std::set<std::string>;
  EXPECT_EQ(printableExtensions({kImage}), (Set{"bmp", "gif", "jpeg", "jpg", "png", "tif", "tiff"}));
  EXPECT_EQ(printableExtensions({kContent, kPlainText, kJPEG, kPNG}),
            (Set{"doc", "docx", "jpeg", "jpg", "pdf", "png", "ppt", "pptx", "txt", "xls", "xlsx"}));
  EXPECT_EQ(printableExtensions(), (Set{"bmp", "doc", "docx", "gif", "jpeg", "jpg", "pdf", "png", "ppt", "pptx", "tif",
                                        "tiff", "txt", "xls", "xlsx"}));
}

}  // namespace
}  // namespace quorlane::uttype
