// Reading PDF files and rendering their pages upright.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/PdfContext.h"
#include "platform/graphics/PdfDocument.h"
#include "support/TempDir.h"

namespace quorlane::gfx {
namespace {

// Bytes this process has read from files and sockets so far.
uint64_t bytesRead() {
  std::ifstream io("/proc/self/io");
  std::string line;
  while (std::getline(io, line)) {
    if (line.rfind("rchar: ", 0) == 0) return std::strtoull(line.c_str() + 7, nullptr, 10);
  }
  return 0;
}

// A PDF of two pages and one unused picture of `holeBytes` zero bytes, a hole
// in the file that takes no disk.
void writePdfWithHole(const std::filesystem::path& path, uint64_t holeBytes) {
  std::ofstream out(path, std::ios::binary);
  std::vector<long> offsets;
  auto object = [&](const std::string& text) {
    offsets.push_back(long(out.tellp()));
    out << offsets.size() << " 0 obj\n" << text << "\nendobj\n";
  };
  out << "%PDF-1.4\n";
  object("<< /Type /Catalog /Pages 2 0 R >>");
  object("<< /Type /Pages /Count 2 /Kids [3 0 R 4 0 R] >>");
  object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] >>");
  object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 200] >>");
  offsets.push_back(long(out.tellp()));
  out << "5 0 obj\n<< /Length " << holeBytes << " >>\nstream\n";
  out.seekp(std::streamoff(holeBytes), std::ios::cur);
  out << "\nendstream\nendobj\n";
  const long xref = long(out.tellp());
  out << "xref\n0 6\n0000000000 65535 f \n";
  for (long offset : offsets) {
    char entry[24];
    std::snprintf(entry, sizeof entry, "%010ld 00000 n \n", offset);
    out << entry;
  }
  out << "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n" << xref << "\n%%EOF\n";
}

TEST(PdfDocumentTest, ALargeFileIsReadOnlyWhereThePagesNeedIt) {
  test::TempDir dir;
  const auto path = dir / "large.pdf";
  writePdfWithHole(path, uint64_t(200) << 20);
  PdfDocument::openData({});  // the fonts every document uses are read once, beforehand
  const uint64_t before = bytesRead();
  std::string error;
  auto document = PdfDocument::open(path, &error);
  ASSERT_TRUE(document) << error;
  ASSERT_EQ(document->pageCount(), 2);
  auto bitmap = BitmapContext::create({100, 200});
  document->page(1)->render(*bitmap);
  EXPECT_EQ(document->page(1)->size(), Size(100, 200));
  // The head, the table at the end and the pages, never the 200 MiB between.
  EXPECT_LT(bytesRead() - before, uint64_t(1) << 20);
}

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
