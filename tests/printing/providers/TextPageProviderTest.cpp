// Text pagination: fonts from the profile, paragraph flow, header lines and
// paragraphs taller than a page; text files read up to their bound.

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "platform/foundation/Localization.h"
#include "printing/providers/TextPageProvider.h"
#include "support/TempDir.h"
#include "ProviderTestSupport.h"

namespace quorlane {
namespace {

// At 300 dpi and font size 12 a body line (DejaVu Sans, 40 px) is 47 px high
// once rounded up, a header line (55 px) 65 px.
constexpr double kLine = 47, kHeaderLine = 65;

std::vector<std::string> lines(int count, const std::string& text = "Line") {
  return std::vector<std::string>(size_t(count), text);
}

int64_t pageCount(std::vector<std::string> strings, gfx::Rect rect) {
  TextPageProvider provider(std::move(strings));
  provider.start();
  return provider.pageCountInRect(rect);
}

TEST(TextPageProviderTest, FontsFollowResolutionAndProfile) {
  {
    test::SelectedPrinter selected(300);
    TextPageProvider provider;
    provider.start();
    EXPECT_FLOAT_EQ(float(provider.regularFont().size), 40);
    EXPECT_FLOAT_EQ(float(provider.headerFont().size), 55);
    EXPECT_EQ(std::ceil(provider.regularFont().lineHeight()), kLine);
    EXPECT_EQ(std::ceil(provider.headerFont().lineHeight()), kHeaderLine);
  }
  // Without a printer the text is set as on a new printer at 300 dpi: the
  // preview's pages are those that printer prints.
  ScopedGlobals none;
  TextPageProvider provider;
  provider.start();
  EXPECT_FLOAT_EQ(float(provider.regularFont().size), 40);
  EXPECT_FLOAT_EQ(float(provider.headerFont().size), 55);
  const gfx::Rect a4{236, 236, 2008, 3036};
  EXPECT_EQ(pageCount(lines(125), a4), 2);
}

TEST(TextPageProviderTest, PageCountsAtA4AndLetter) {
  test::SelectedPrinter selected(300);
  // Printable rectangles at 300 dpi with the default 20 mm margin.
  const gfx::Rect a4{236, 236, 2008, 3036}, letter{236, 236, 2078, 2828};
  EXPECT_EQ(int(a4.height() / kLine), 64);
  EXPECT_EQ(int(letter.height() / kLine), 60);
  EXPECT_EQ(pageCount(lines(125), a4), 2);
  EXPECT_EQ(pageCount(lines(125), letter), 3);
  EXPECT_EQ(pageCount({}, a4), 1) << "an empty text is one blank page";
}

TEST(TextPageProviderTest, ParagraphsMoveToTheNextPageOnlyWhenTheyDoNotFit) {
  test::SelectedPrinter selected(300);
  EXPECT_EQ(pageCount(lines(2), {0, 0, 1000, 2 * kLine}), 1) << "exactly as tall as the space left";
  EXPECT_EQ(pageCount(lines(2), {0, 0, 1000, 2 * kLine - 1}), 2);
  EXPECT_EQ(pageCount({"\x01Title", "Line"}, {0, 0, 1000, kHeaderLine + kLine}), 1);
  EXPECT_EQ(pageCount({"\x01Title", "Line"}, {0, 0, 1000, kHeaderLine + kLine - 1}), 2);

  TextPageProvider provider({"one", "two", "three"});
  provider.start();
  const gfx::Rect rect{0, 0, 1000, 2 * kLine};
  EXPECT_EQ(provider.getStringForPage(1, rect), 0);
  EXPECT_EQ(provider.getStringForPage(2, rect), 2);
  EXPECT_EQ(provider.getStringForPage(3, rect), -1);
  // Paragraphs wrap at the printable width.
  const std::string sentence = "one two three four five six seven";
  EXPECT_EQ(pageCount({sentence}, {0, 0, 10000, kLine}), 1);
  EXPECT_GT(pageCount({sentence}, {0, 0, 150, kLine}), 1);
}

TEST(TextPageProviderTest, DrawsEachPageFromItsFirstParagraph) {
  test::SelectedPrinter selected(300);
  TextPageProvider provider({"\x01", "Top", "Second page"});
  const gfx::Rect rect{20, 20, 600, kLine};
  std::vector<gfx::Image> pages = test::renderAll(provider, {640, 100}, rect);
  ASSERT_EQ(pages.size(), 2u);
  gfx::Rect first = test::inkBounds(pages[0]), second = test::inkBounds(pages[1]);
  EXPECT_GE(first.y(), rect.y()) << "the marker alone prints nothing";
  EXPECT_LE(first.maxY(), rect.maxY());
  EXPECT_LT(first.width(), second.width());
  EXPECT_EQ(test::inkBounds(test::renderPage(provider, 0, {640, 100}, rect)), gfx::Rect());
  EXPECT_EQ(test::inkBounds(test::renderPage(provider, 3, {640, 100}, rect)), gfx::Rect());
}

TEST(TextPageProviderTest, ParagraphTallerThanAPageIsSplitBetweenLines) {
  test::SelectedPrinter selected(300);
  // One paragraph of 25 wrapped lines (a whole text file) on pages of 10 lines.
  std::string text;
  for (int i = 0; i < 25; ++i) text += "word" + std::to_string(i) + " ";
  const gfx::Rect rect{0, 0, 200, 10 * kLine};
  TextPageProvider provider({"Before", text, "After"});
  std::vector<gfx::Image> pages = test::renderAll(provider, {200, 10 * kLine}, rect);
  // "Before" alone on page 1; the paragraph starts at the top of page 2, takes
  // 10 + 10 + 5 lines, and "After" follows its last line.
  ASSERT_EQ(pages.size(), 4u);
  EXPECT_LT(test::inkBounds(pages[0]).maxY(), kLine);
  for (size_t i = 1; i < 3; ++i) {
    gfx::Rect ink = test::inkBounds(pages[i]);
    EXPECT_LT(ink.y(), kLine / 2) << "page " << i + 1 << " starts at the top";
    EXPECT_GT(ink.maxY(), 9 * kLine) << "page " << i + 1 << " is full";
  }
  gfx::Rect last = test::inkBounds(pages[3]);
  EXPECT_GT(last.maxY(), 5 * kLine);
  EXPECT_LT(last.maxY(), 6 * kLine + 1);

  TextPageProvider alone({text});
  EXPECT_EQ(test::renderAll(alone, {200, 10 * kLine}, rect).size(), 3u) << "no blank page before it";
}

TEST(TextPageProviderTest, TwoPassesGiveTheSamePages) {
  test::SelectedPrinter selected(300);
  TextPageProvider provider({"\x01Header", "Body text that wraps over more than one line of the page", "End"});
  const gfx::Rect rect{10, 10, 400, 2 * kLine};
  std::vector<gfx::Image> preview = test::renderAll(provider, {420, 120}, rect);
  std::vector<gfx::Image> print = test::renderAll(provider, {420, 120}, rect);
  ASSERT_EQ(preview.size(), print.size());
  ASSERT_GT(print.size(), 1u);
  for (size_t i = 0; i < print.size(); ++i) EXPECT_TRUE(test::samePixels(preview[i], print[i])) << i;
}

TEST(TextPageProviderTest, DrawersOnSeveralThreadsAtOnceDrawWhatTheProviderDraws) {
  test::SelectedPrinter selected(300);
  std::string tall;
  for (int i = 0; i < 25; ++i) tall += "word" + std::to_string(i) + " ";
  TextPageProvider provider({"\x01Header", "Body text that wraps over more than one line", tall, "End"});
  const gfx::Size size{220, 10 * kLine + 20};
  const gfx::Rect rect{10, 10, 200, 10 * kLine};
  std::vector<gfx::Image> alone = test::renderAll(provider, size, rect);
  ASSERT_GE(alone.size(), 3u) << "a paragraph split over pages is among them";
  // As a job starts: started and counted, then drawn on workers.
  provider.start();
  provider.pageCountInRect(rect);
  test::expectSameDrawingsOnThreads(provider.threadDrawers(), alone, size, rect);
}

TEST(TextPageProviderTest, AVeryLongParagraphPrintsEveryWordOnFullPages) {
  test::SelectedPrinter selected(300);
  // Words of two-byte letters, so that the text is laid out in parts cut
  // inside characters as well as between them.
  std::string text;
  for (int n = 0; text.size() < (size_t(160) << 10); ++n) text += "\xc3\xa9t\xc3\xa9" + std::to_string(n) + " ";
  const std::vector<std::string> words = test::wordsOf(text);
  const gfx::Size a4{2480, 3508};
  const gfx::Rect rect{236, 236, 2008, 3036};
  TextPageProvider provider({text});
  const std::string printed = test::printedText(provider, a4, rect);
  EXPECT_TRUE(test::wordsOf(printed) == words) << "words lost, doubled or moved";
  // Every page but the last is full, 65 lines a page split from one
  // paragraph: no page ends early where a part ends.
  int64_t lines = 0;
  std::istringstream in(printed);
  for (std::string line; std::getline(in, line);) lines += line.empty() ? 0 : 1;
  const auto linesPerPage = int64_t(rect.height() / gfx::TextLayout(" ", provider.regularFont()).size().height);
  EXPECT_EQ(linesPerPage, 65);
  EXPECT_EQ(provider.pageCountInRect(rect), (lines + linesPerPage - 1) / linesPerPage);

  // A long header line, drawn by a job's drawer on a worker thread.
  TextPageProvider header({"\x01Title " + text, "End"});
  header.start();
  const int64_t count = header.pageCountInRect(rect);
  std::unique_ptr<PageDrawer> drawer = header.threadDrawers()();
  std::string drawn;
  std::thread([&] {
    drawn = test::textOnPages(count, a4, [&](int64_t page, gfx::GraphicsContext& context) {
      drawer->drawPageInRect(page, context, rect);
    });
  }).join();
  EXPECT_TRUE(test::wordsOf(drawn) == test::wordsOf("Title " + text + " End"));
}

TEST(TextPageProviderTest, AFileIsLaidOutALineAParagraph) {
  using Lines = std::vector<std::string>;
  const std::pair<std::string, Lines> cases[] = {
      {"", {}},
      {"one line", {"one line"}},
      {"one line\n", {"one line"}},
      {"a\nb\r\nc\rd", {"a", "b", "c", "d"}},
      // An empty line keeps its height; so do several.
      {"a\n\nb\r\n\r\n\r\nc", {"a", " ", "b", " ", " ", "c"}},
  };
  for (const auto& [file, paragraphs] : cases) EXPECT_EQ(TextPageProvider::paragraphsOf(file), paragraphs) << file;
}

TEST(TextPageProviderTest, ReadsAFileUpToItsBoundAsUtf8) {
  test::TempDir folder("text");
  const auto file = folder / "text.txt";
  struct Case {
    const char* what;
    std::string bytes;
    uintmax_t size;  // grown to with zero bytes, a sparse file
    std::optional<std::string> text;
    const char* reason;
  };
  const size_t bound = TextPageProvider::kMaxFileBytes;
  const Case cases[] = {
      {"UTF-8 as it is", "caf\xc3\xa9", 0, "caf\xc3\xa9", ""},
      {"other bytes as ISO 8859-1", "caf\xe9", 0, "caf\xc3\xa9", ""},
      {"UTF-16 little-endian with its mark", std::string("\xFF\xFEH\0\xE9\0\n\0" "2\0", 10), 0, "H\xc3\xa9\n2", ""},
      {"UTF-16 big-endian with its mark", std::string("\xFE\xFF\0H\0\xE9\xD8\x3D\xDE\x00", 10), 0,
       "H\xc3\xa9\xf0\x9f\x98\x80", ""},
      {"UTF-16 cut in a character", std::string("\xFF\xFEH\0i\0!", 7), 0, "Hi", ""},
      {"UTF-8 with its mark", "\xEF\xBB\xBF" "caf\xc3\xa9", 0, "caf\xc3\xa9", ""},
      {"UTF-8 with a stray NUL", std::string("caf\xc3\xa9\0 cr\xc3\xa8me\n2", 15), 0, "caf\xc3\xa9 cr\xc3\xa8me\n2", ""},
      {"exactly the bound, NULs that print nothing", "", bound, std::string(), ""},
      {"one byte over", "", bound + 1, std::nullopt, "cloud.text-too-large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::writeFile(file, c.bytes);
    if (c.size) std::filesystem::resize_file(file, c.size);
    std::string reason;
    auto text = TextPageProvider::readFile(file, reason);
    EXPECT_TRUE(text == c.text);
    EXPECT_EQ(reason, *c.reason ? localized(c.reason) : "");
  }
  std::string reason;
  EXPECT_FALSE(TextPageProvider::readFile(folder / "gone.txt", reason));
  EXPECT_EQ(reason, localized("cloud.text-unreadable"));
}

}  // namespace
}  // namespace quorlane
