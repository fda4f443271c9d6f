// Reading PDF files and rendering their pages upright.

#include <gtest/gtest.h>

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/PdfContext.h"
#include "platform/graphics/PdfDocument.h"
#include "support/TempDir.h"

namespace quorlane::gfx {
namespace {

TEST(PdfDocumentTest, OpensPagesAndRendersThemUpright) {
  auto writer = PdfContext::createInMemory();
  writer->beginPage({200, 100});
  writer->fillRect({0, 0, 20, 20}, {1, 0, 0});  // top-left corner
  writer->beginPage({100, 200});
  writer->fillRect({80, 180, 20, 20}, {0, 0, 1});  // bottom-right corner
  ASSERT_TRUE(writer->finish());

  std::string error;
  auto document = PdfDocument::openData(writer->data(), &error);
  ASSERT_TRUE(document) << error;
  ASSERT_EQ(document->pageCount(), 2);
  EXPECT_FALSE(document->page(-1));
  EXPECT_FALSE(document->page(2));

  auto first = document->page(0);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->size(), Size(200, 100));
  auto bitmap = BitmapContext::create({400, 200});
  bitmap->scale(2, 2);
  first->render(*bitmap);
  EXPECT_EQ(bitmap->image().pixel(5, 5), 0xFFFF0000u);
  EXPECT_EQ(bitmap->image().pixel(395, 195) >> 24, 0u);

  auto second = document->page(1);
  document.reset();  // a page keeps its document open
  auto page = BitmapContext::create({100, 200});
  second->render(*page);
  EXPECT_EQ(page->image().pixel(95, 195), 0xFF0000FFu);
  EXPECT_EQ(page->image().pixel(5, 5) >> 24, 0u);
}

TEST(PdfDocumentTest, ReportsFilesThatAreNoPdf) {
  test::TempDir dir;
  test::writeFile(dir / "note.pdf", "just some text");
  std::string error;
  EXPECT_FALSE(PdfDocument::open(dir / "note.pdf", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(PdfDocument::open(dir / "missing.pdf", &error));
  EXPECT_FALSE(PdfDocument::openData({}, &error));
}

}  // namespace
}  // namespace quorlane::gfx
