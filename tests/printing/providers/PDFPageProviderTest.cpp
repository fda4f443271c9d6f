// PDF pages fitted into the printable rectangle, blank pages, and which files
// the provider may delete.

#include <gtest/gtest.h>

#include <thread>

#include "platform/foundation/Paths.h"
#include "platform/foundation/archive/ArchiveFile.h"
#include "platform/graphics/PdfContext.h"
#include "platform/graphics/TextLayout.h"
#include "printing/providers/PDFPageProvider.h"
#include "ProviderTestSupport.h"
#include "support/CapturingLogSink.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

// A PDF whose pages are filled with one colour each.
void writePdf(const std::filesystem::path& path, std::vector<std::pair<gfx::Size, gfx::Color>> pages) {
  // ASSERT_TRUE inside a void helper returns only from writePdf, not from the calling test, so the
  // test keeps running and fails later on a missing or partial file.
  auto pdf = gfx::PdfContext::create(path);
  ASSERT_TRUE(pdf);
  for (auto& [size, color] : pages) {
    pdf->beginPage(size);
    // Each page is painted edge to edge in its colour, so the ink bounds of a rendered page are
    // exactly where the provider placed the PDF page.
    pdf->fillRect({0, 0, size.width, size.height}, color);
  }
  ASSERT_TRUE(pdf->finish());
}

std::filesystem::path inTemp(const std::string& name) {
  // The temp directory is created on demand before a name in it is handed out; the check fails if
  // ensureDirectory returns a truthy result.
  EXPECT_FALSE(Paths::ensureDirectory(Paths::temp()));
  return Paths::temp() / name;
}

// Pages of text in embedded fonts over rules and shades, each different:
// what font loading and glyph drawing race on when done twice at once.
void writeTextPdf(const std::filesystem::path& path, int pages) {
  auto pdf = gfx::PdfContext::create(path);
  ASSERT_TRUE(pdf);
  for (int page = 0; page < pages; ++page) {
    pdf->beginPage({300, 400});
    for (int line = 0; line < 12; ++line) {
      // Rules are 30 apart from y = 20, so the last of the 12 lines sits at 350 and its text at
      // 354, inside the 400-high page.
      const double y = 20 + line * 30;
      // Red cycles through 0, 0.2, 0.4 and 0.6 by line, and green rises with the page, so no two
      // pages draw the same rules.
      pdf->fillRect({10, y, 280, 1}, gfx::Color{0.2 * (line % 4), 0.1 * page, 0.5, 1});
      // Odd lines are bold at 11 + page points and even lines regular at 9 to 11 points, so every
      // page mixes font sizes and each page uses different ones.
      gfx::TextLayout text("Page " + std::to_string(page + 1) + ", line " + std::to_string(line) + ": quick brown fox",
                           line % 2 ? gfx::Font::boldSystem(11 + page) : gfx::Font::system(9 + line % 3));
      pdf->drawText(text, {12, y + 4}, gfx::Color::black());
    }
  }
  ASSERT_TRUE(pdf->finish());
}

TEST(PDFPageProviderTest, RendersEveryPageFittedAndCentred) {
  const std::filesystem::path file = inTemp("two.pdf");
  // A 100 x 50 red page followed by a 300 x 600 blue one.
  writePdf(file, {{{100, 50}, {1, 0, 0}}, {{300, 600}, {0, 0, 1}}});
  PDFPageProvider provider(file);
  const gfx::Rect rect{10, 10, 400, 400};
  std::vector<gfx::Image> pages = test::renderAll(provider, {420, 420}, rect);
  // Worked: 100 x 50 in 400 x 400 scales by min(4, 8) = 4 to 400 x 200, leaving 200 high, so y =
  // 10 + 100 = 110; 300 x 600 scales by min(4/3, 2/3) to 200 x 400, so x = 10 + 100 = 110.
  ASSERT_EQ(pages.size(), 2u);
  // The small landscape page is enlarged to the width and centred vertically;
  // the tall page is shrunk to the height and centred horizontally.
  EXPECT_EQ(test::inkBounds(pages[0]), gfx::Rect(10, 110, 400, 200));
  EXPECT_EQ(pages[0].pixel(200, 200), 0xFFFF0000u);
  EXPECT_EQ(test::inkBounds(pages[1]), gfx::Rect(110, 10, 200, 400));
  EXPECT_EQ(pages[1].pixel(200, 200), 0xFF0000FFu);
  // Preview and print passes render the same pages.
  std::vector<gfx::Image> again = test::renderAll(provider, {420, 420}, rect);
  // A second start after finish must reproduce every pixel.
  for (size_t i = 0; i < 2; ++i) EXPECT_TRUE(test::samePixels(pages[i], again[i]));
  // Pages are numbered from 1; 0, a page past the count and a negative page leave the white page
  // untouched.
  for (int64_t page : {0, 3, -1})
    EXPECT_EQ(test::inkBounds(test::renderPage(provider, page, {420, 420}, rect)), gfx::Rect()) << page;
}

TEST(PDFPageProviderTest, AFileThatIsNoPdfHasNoPages) {
  auto log = test::CapturingLogSink::install();
  const std::filesystem::path file = inTemp("broken.pdf");
  // Only a header with no body, so reading the document has to fail.
  test::writeFile(file, "%PDF-1.4 but nothing else");
  PDFPageProvider provider(file);
  provider.start();
  EXPECT_EQ(provider.pageCountInRect({0, 0, 100, 100}), 0);
  EXPECT_TRUE(log->contains("Failed reading PDF"));
  // Asking for page 1 of a document with no pages still completes, drawing nothing.
  EXPECT_EQ(test::inkBounds(test::renderPage(provider, 1, {50, 50}, {0, 0, 50, 50})), gfx::Rect());
}

// The provider is destroyed at the end of the inner scope; deleteFileOnClose starts true. Copies
// in the inbox or temp directory are removed only when the flag stays set, and a user's file
// elsewhere survives even with it set.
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
    // Checked after the provider has gone, since deletion happens on destruction.
    EXPECT_EQ(std::filesystem::exists(c.path), c.kept) << c.path;
  }
  // The user's file survives both the direct path and the dotted path.
  EXPECT_TRUE(std::filesystem::exists(outside / "user.pdf"));
}

// The converters write every result under one name; an older preview let
// go after a newer conversion leaves the newer file alone.
TEST(PDFPageProviderTest, AnOlderProviderLeavesTheNewerFileOfTheSameName) {
  const auto converted = inTemp("tempFile.pdf");
  const auto scratch = inTemp("scratch.pdf");
  auto convert = [&](gfx::Color color) {
    // Each conversion is written to a scratch file and then copied atomically over the same name,
    // so the name points to a new file each time.
    writePdf(scratch, {{{10, 10}, color}});
    const std::string pdf = test::readFile(scratch);
    // The check fails if writeAtomically returns a truthy result.
    ASSERT_FALSE(ArchiveFile::writeAtomically(converted, Bytes(pdf.begin(), pdf.end())));
  };
  convert({1, 0, 0});
  auto older = std::make_unique<PDFPageProvider>(converted);
  older->start();
  convert({0, 0, 1});
  auto newer = std::make_unique<PDFPageProvider>(converted);
  newer->start();
  // The older provider goes after its file was replaced, and the newer file under that name must
  // remain.
  older.reset();
  EXPECT_TRUE(std::filesystem::exists(converted));
  newer.reset();
  // The newer provider owns the current file and removes it, since the flag defaults to true.
  EXPECT_FALSE(std::filesystem::exists(converted));
}

TEST(PDFPageProviderTest, DrawersOnSeveralThreadsAtOnceDrawWhatTheProviderDraws) {
  const std::filesystem::path file = inTemp("text.pdf");
  writeTextPdf(file, 4);
  PDFPageProvider provider(file);
  // Keeps text.pdf on disk; a drawer opens the file when it is created, and the vanished-file test
  // below shows it gets none once the file is gone.
  provider.setDeleteFileOnClose(false);
  const gfx::Size size{330, 420};
  const gfx::Rect rect{10, 5, 310, 410};
  // Drawers are requested after renderAll has called finish, so a finished document still hands
  // them out.
  std::vector<gfx::Image> alone = test::renderAll(provider, size, rect);
  ASSERT_EQ(alone.size(), 4u);
  // Four threads each draw every page twice, each starting at a different page, and compare the
  // results with the single-threaded pages.
  test::expectSameDrawingsOnThreads(provider.threadDrawers(), alone, size, rect);
}

TEST(PDFPageProviderTest, OnlyAnOpenDocumentHasDrawersAndAVanishedFileGivesNone) {
  auto log = test::CapturingLogSink::install();
  const std::filesystem::path file = inTemp("gone.pdf");
  writePdf(file, {{{100, 100}, {1, 0, 0}}});
  PDFPageProvider provider(file);
  // Before start there is no factory at all.
  EXPECT_FALSE(provider.threadDrawers()) << "not started";
  provider.start();
  PageDrawer::Factory drawers = provider.threadDrawers();
  ASSERT_TRUE(drawers);
  std::filesystem::remove(file);
  // The factory exists, but a drawer made after the file is removed is null, and the failure is
  // logged.
  EXPECT_EQ(drawers(), nullptr);
  EXPECT_TRUE(log->contains("cannot open"));

  // A file that never existed fails on start, so no factory is offered.
  PDFPageProvider broken(inTemp("missing.pdf"));
  broken.start();
  EXPECT_FALSE(broken.threadDrawers());
}

}  // namespace
}  // namespace quorlane
