// PDF pages fitted into the printable rectangle, blank pages, and which files
// the provider may delete.

#include <gtest/gtest.h>

#include "platform/foundation/Paths.h"
#include "platform/graphics/PdfContext.h"
#include "printing/providers/PDFPageProvider.h"
#include "ProviderTestSupport.h"
#include "support/CapturingLogSink.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

// A PDF whose pages are filled with one colour each.
void writePdf(const std::filesystem::path& path, std::vector<std::pair<gfx::Size, gfx::Color>> pages) {
  auto pdf = gfx::PdfContext::create(path);
  ASSERT_TRUE(pdf);
  for (auto& [size, color] : pages) {
    pdf->beginPage(size);
    pdf->fillRect({0, 0, size.width, size.height}, color);
  }
  ASSERT_TRUE(pdf->finish());
}

std::filesystem::path inTemp(const std::string& name) {
  EXPECT_FALSE(Paths::ensureDirectory(Paths::temp()));
  return Paths::temp() / name;
}

TEST(PDFPageProviderTest, RendersEveryPageFittedAndCentred) {
  const std::filesystem::path file = inTemp("two.pdf");
  writePdf(file, {{{100, 50}, {1, 0, 0}}, {{300, 600}, {0, 0, 1}}});
  PDFPageProvider provider(file);
  const gfx::Rect rect{10, 10, 400, 400};
  std::vector<gfx::Image> pages = test::renderAll(provider, {420, 420}, rect);
  ASSERT_EQ(pages.size(), 2u);
  // The small landscape page is enlarged to the width and centred vertically;
  // the tall page is shrunk to the height and centred horizontally.
  EXPECT_EQ(test::inkBounds(pages[0]), gfx::Rect(10, 110, 400, 200));
  EXPECT_EQ(pages[0].pixel(200, 200), 0xFFFF0000u);
  EXPECT_EQ(test::inkBounds(pages[1]), gfx::Rect(110, 10, 200, 400));
  EXPECT_EQ(pages[1].pixel(200, 200), 0xFF0000FFu);
  // Preview and print passes render the same pages.
  std::vector<gfx::Image> again = test::renderAll(provider, {420, 420}, rect);
  for (size_t i = 0; i < 2; ++i) EXPECT_TRUE(test::samePixels(pages[i], again[i]));
  for (int64_t page : {0, 3, -1})
    EXPECT_EQ(test::inkBounds(test::renderPage(provider, page, {420, 420}, rect)), gfx::Rect()) << page;
}

TEST(PDFPageProviderTest, AFileThatIsNoPdfHasNoPages) {
  auto log = test::CapturingLogSink::install();
  const std::filesystem::path file = inTemp("broken.pdf");
  test::writeFile(file, "%PDF-1.4 but nothing else");
  PDFPageProvider provider(file);
  provider.start();
  EXPECT_EQ(provider.pageCountInRect({0, 0, 100, 100}), 0);
  EXPECT_TRUE(log->contains("Failed reading PDF"));
  EXPECT_EQ(test::inkBounds(test::renderPage(provider, 1, {50, 50}, {0, 0, 50, 50})), gfx::Rect());
}

TEST(PDFPageProviderTest, DeletesOnlyCopiesTheApplicationOwns) {
  test::TempDir outside;
  ASSERT_FALSE(Paths::ensureDirectory(Paths::inbox()));
  writePdf(outside / "user.pdf", {{{10, 10}, {0, 0, 0}}});
  writePdf(Paths::inbox() / "opened.pdf", {{{10, 10}, {0, 0, 0}}});
  writePdf(inTemp("converted.pdf"), {{{10, 10}, {0, 0, 0}}});
  writePdf(inTemp("shared.pdf"), {{{10, 10}, {0, 0, 0}}});
  struct Case {
    std::filesystem::path path;
    bool deleteFlag;
    bool kept;
  };
  const Case cases[] = {
      {Paths::inbox() / "opened.pdf", true, false},
      {Paths::temp() / "converted.pdf", true, false},
      {Paths::temp() / "shared.pdf", false, true},
      {outside / "user.pdf", true, true},
      {Paths::temp() / ".." / ".." / ".." / outside.path().filename() / "user.pdf", true, true},
  };
  for (const Case& c : cases) {
    {
      PDFPageProvider provider(c.path);
      EXPECT_TRUE(provider.deleteFileOnClose());
      provider.setDeleteFileOnClose(c.deleteFlag);
      provider.start();
    }
    EXPECT_EQ(std::filesystem::exists(c.path), c.kept) << c.path;
  }
  EXPECT_TRUE(std::filesystem::exists(outside / "user.pdf"));
}

}  // namespace
}  // namespace quorlane
