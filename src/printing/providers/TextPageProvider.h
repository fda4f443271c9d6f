#pragma once
// Plain text: each string is a paragraph wrapped to the printable width;
// paragraphs flow down the page and one that does not fit in what is left
// starts the next page. A paragraph taller than a whole page is split between
// lines over as many pages as it needs. A paragraph starting with U+0001 is a
// header line, set larger, without the marker.
//
// A long paragraph (a whole file on one line) is laid out a part at a time,
// each part ending with a whole wrapped line, so that laying it out costs
// what the same text in many lines costs.

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Font.h"
#include "platform/graphics/TextLayout.h"
#include "printing/providers/PageProvider.h"

namespace quorlane {

class TextPageProvider : public PageProvider {
 public:
  // The largest text file read for printing, 4 MiB: about 750 A4 pages,
  // several long books. Its pages are counted on the main thread, about
  // 0.7 s a MiB (`bench-big_documents`), so a larger file would hold the
  // window longer than a few seconds.
  static constexpr size_t kMaxFileBytes = size_t(4) << 20;
  // The most bytes of a paragraph laid out at once, about a page. Laid out
  // whole, a paragraph whose unwrapped width passes the layout engine's
  // 32-bit measure (some 80 KB at 300 dpi) wraps wrongly and loses text.
  static constexpr size_t kLayoutBytes = size_t(4) << 10;
  // The text of a file as UTF-8: its bytes when they are UTF-8, else each
  // byte read as an ISO 8859-1 character, so no file is refused for its
  // encoding. None with the reason to show when it cannot be read or is over
  // kMaxFileBytes.
  static std::optional<std::string> readFile(const std::filesystem::path& path, std::string& reason);
  // The paragraphs of a text file: one a line (ending in LF, CR LF or CR),
  // so that pages are laid out and drawn a line at a time rather than the
  // whole text at once. An empty line keeps its height.
  static std::vector<std::string> paragraphsOf(const std::string& text);

  TextPageProvider() = default;
  explicit TextPageProvider(std::vector<std::string> strings) : strings_(std::move(strings)) {}

  std::vector<std::string> strings() const;
  void setStrings(std::vector<std::string> strings);
  const gfx::Font& regularFont() const { return regularFont_; }
  const gfx::Font& headerFont() const { return headerFont_; }

  int32_t marginForPageSize(gfx::Size) override { return profileMargin(); }
  void start() override;
  int64_t pageCountInRect(gfx::Rect rect) override;
  void preparePage(int64_t page, std::function<void()> completion) override;
  void drawPreparedPageInRect(gfx::GraphicsContext& context, gfx::Rect rect) override;
  void finish() override {}
  // Drawers that lay the text out again on their own thread, as started.
  PageDrawer::Factory threadDrawers() const override;

  std::string icon() const override { return "print_source_icon_txt"; }
  std::string contentType() const override { return contentTypeWithSubType("text"); }
  int32_t extraSection() const override { return kTextSection; }

  // The index of the first paragraph on page `page`, or −1 when the page has none.
  int32_t getStringForPage(int32_t page, gfx::Rect rect);

 private:
  class Drawer;
  // The text, fonts and pages of `other` as started; no layouts.
  void copyStarted(const TextPageProvider& other);

  // The bytes of a paragraph's printed text laid out together.
  struct Span {
    size_t start = 0;
    size_t length = std::string::npos;  // to the end
    bool operator==(const Span&) const = default;
  };
  // A run of a paragraph's lines placed on a page.
  struct Piece {
    size_t paragraph;
    Span span;         // the layout the lines are in
    double top;        // within that layout
    double height;     // of the run
    double y;          // from the top of the printable rectangle
    bool whole;        // the entire paragraph
    size_t firstLine;  // of a part: its lines in the layout
    size_t lineCount;
  };
  struct Pagination {
    gfx::Size size;
    std::vector<std::vector<Piece>> pages;
  };

  struct CachedLayout {
    size_t index;
    Span span;
    double width;
    gfx::TextLayout layout;
  };

  // Lines of a paragraph laid out together: its first `count` lines are
  // placed, `height` down to the next line, and the paragraph goes on from
  // byte `next` of its printed text.
  struct Part {
    Span span;
    std::vector<gfx::TextLine> lines;
    size_t count;
    double height;
    size_t next;
  };

  const Pagination& paginate(gfx::Rect rect);
  // The part of a long paragraph from byte `start`, at most kLayoutBytes,
  // ending with a whole line.
  Part partOf(size_t index, const std::string& paragraph, size_t start, double width);
  // Places a paragraph longer than kLayoutBytes a part at a time.
  void paginateLong(size_t index, const std::string& paragraph, double width, float pageHeight, Pagination& result,
                    float& used);
  // Places the lines of `part` from `used` down; a line that does not fit starts a new page.
  void placeLines(size_t index, const Part& part, float pageHeight, Pagination& result, float& used);
  const gfx::TextLayout& layoutOf(size_t index, const std::string& paragraph, Span span, double width);

  mutable std::mutex stringsMutex_;
  std::vector<std::string> strings_;
  gfx::Font regularFont_ = gfx::Font::system(0);
  gfx::Font headerFont_ = gfx::Font::system(0);
  int64_t preparedPageNumber_ = 0;
  std::optional<Pagination> pagination_;
  std::optional<CachedLayout> lastLayout_;
};

}  // namespace quorlane
