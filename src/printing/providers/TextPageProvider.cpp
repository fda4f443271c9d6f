#include "printing/providers/TextPageProvider.h"

#include <glib.h>

#include <cmath>
#include <string_view>

#include "platform/foundation/BoundedFile.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/TextLayout.h"
#include "printing/model/HXProfile.h"

namespace quorlane {
namespace {

// The bytes as UTF-8 text. A byte-order mark names UTF-16 (either byte
// order) or UTF-8; without one, bytes that are UTF-8 are kept, and any
// other bytes are read as ISO 8859-1 characters. NUL characters print
// nothing and are dropped, so a stray one loses no text after it.
std::string textFromBytes(std::string bytes) {
  auto startsWith = [&](std::string_view mark) { return std::string_view(bytes).starts_with(mark); };
  const char* utf16 = startsWith("\xFF\xFE") ? "UTF-16LE" : startsWith("\xFE\xFF") ? "UTF-16BE" : nullptr;
  std::string text;
  if (utf16) {
    const char* data = bytes.data() + 2;
    gsize read = 0, written = 0;
    GError* error = nullptr;
    gchar* converted = g_convert(data, gssize(bytes.size() - 2), "UTF-8", utf16, &read, &written, &error);
    if (!converted) {
      // Damaged past some point: what converts up to there is kept.
      QLOG_WARN("text in {} cannot be read whole: {}", utf16, error ? error->message : "unknown error");
      g_clear_error(&error);
      if (read > 0) converted = g_convert(data, gssize(read), "UTF-8", utf16, nullptr, &written, nullptr);
    }
    if (converted) text.assign(converted, written);
    g_free(converted);
  } else {
    if (startsWith("\xEF\xBB\xBF")) bytes.erase(0, 3);
    std::erase(bytes, '\0');
    if (g_utf8_validate_len(bytes.data(), gssize(bytes.size()), nullptr)) return bytes;
    text.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
      if (c < 0x80) {
        text += char(c);
      } else {
        text += char(0xC0 | (c >> 6));
        text += char(0x80 | (c & 0x3F));
      }
    }
    return text;
  }
  std::erase(text, '\0');
  return text;
}

constexpr char kHeaderMarker = '\x01';

bool isHeader(const std::string& text) { return !text.empty() && text.front() == kHeaderMarker; }
// The bytes printed: all but a header's marker.
size_t printedBytes(const std::string& text) { return isHeader(text) ? text.size() - 1 : text.size(); }

gfx::TextLayout paragraphLayout(const std::string& text, const gfx::Font& font, double width) {
  gfx::TextLayout layout(text, font);
  layout.setWidth(width);
  layout.setLineBreakMode(gfx::LineBreakMode::WordWrap);
  layout.setAlignment(gfx::TextAlignment::Left);
  return layout;
}

// The paragraph's extent rounded up to whole pixels; nothing for no text.
gfx::Size measured(const gfx::TextLayout& layout) {
  if (layout.text().empty()) return {};
  const gfx::Size size = layout.size();
  return {std::ceil(float(size.width)), std::ceil(float(size.height))};
}

}  // namespace

std::vector<std::string> TextPageProvider::strings() const {
  std::lock_guard lock(stringsMutex_);
  return strings_;
}

void TextPageProvider::setStrings(std::vector<std::string> strings) {
  {
    std::lock_guard lock(stringsMutex_);
    strings_ = std::move(strings);
  }
  pagination_.reset();
  lastLayout_.reset();
}

void TextPageProvider::start() {
  const float d = float(layoutResolution());
  // Without a printer the text is set as a new printer's profile would set
  // it, so the preview shows the pages a first printer will print.
  float f = float(HXProfile().fontSize());
  if (auto profile = selectedProfile()) f = float(profile->fontSize());
  const gfx::Font regular = gfx::Font::system(d / 120 * (f + 4));
  const gfx::Font header = gfx::Font::system(d / 120 * (f + 10));
  // The same text in the same fonts keeps its pages: a text paginated ahead
  // of its preview, away from the main thread, is not laid out again there.
  if (pagination_ && regular == regularFont_ && header == headerFont_) return;
  regularFont_ = regular;
  headerFont_ = header;
  pagination_.reset();
  lastLayout_.reset();
}

int64_t TextPageProvider::pageCountInRect(gfx::Rect rect) {
  return std::max<int64_t>(int64_t(paginate(rect).pages.size()), 1);
}

void TextPageProvider::preparePage(int64_t page, std::function<void()> completion) {
  preparedPageNumber_ = page;
  completion();
}

int32_t TextPageProvider::getStringForPage(int32_t page, gfx::Rect rect) {
  if (page == 1) return 0;
  const Pagination& pagination = paginate(rect);
  if (page < 1 || size_t(page) > pagination.pages.size() || pagination.pages[size_t(page) - 1].empty()) return -1;
  return int32_t(pagination.pages[size_t(page) - 1].front().paragraph);
}

const TextPageProvider::Pagination& TextPageProvider::paginate(gfx::Rect rect) {
  if (pagination_ && pagination_->size == rect.size) return *pagination_;
  // The text starts on one page even when it is empty. Heights add up in
  // single precision, so a paragraph exactly as tall as the space left stays.
  Pagination result{rect.size, {{}}};
  const std::vector<std::string> paragraphs = strings();
  const float pageHeight = float(rect.height());
  float used = 0;
  for (size_t i = 0; i < paragraphs.size(); ++i) {
    if (printedBytes(paragraphs[i]) > kLayoutBytes && pageHeight > 0) {
      paginateLong(i, paragraphs[i], rect.width(), pageHeight, result, used);
      continue;
    }
    const gfx::TextLayout& layout = layoutOf(i, paragraphs[i], {}, rect.width());
    const float h = float(measured(layout).height);
    if (h > pageHeight && pageHeight > 0) {
      // It starts at the top of a page: a fresh one unless the current page is still empty.
      if (used > 0) result.pages.emplace_back();
      used = 0;
      std::vector<gfx::TextLine> lines = layout.lines();
      const size_t count = lines.size();
      placeLines(i, {{}, std::move(lines), count, std::ceil(float(layout.size().height)), 0}, pageHeight, result, used);
      continue;
    }
    if (used + h > pageHeight) {
      result.pages.emplace_back();
      used = 0;
    }
    result.pages.back().push_back({i, {}, 0, h, used, true, 0, 0});
    used += h;
  }
  pagination_ = std::move(result);
  return *pagination_;
}

TextPageProvider::Part TextPageProvider::partOf(size_t index, const std::string& paragraph, size_t start,
                                                double width) {
  // A part ends between two characters; where it ends inside a line, that
  // line is laid out again at the head of the next part.
  const size_t offset = paragraph.size() - printedBytes(paragraph);
  const size_t length = paragraph.size() - offset;
  size_t end = std::min(start + kLayoutBytes, length);
  while (end < length && end > start + 1 && (static_cast<unsigned char>(paragraph[offset + end]) & 0xC0) == 0x80) {
    --end;
  }
  Part part{{start, end - start}, {}, 0, 0, end};
  const gfx::TextLayout& layout = layoutOf(index, paragraph, part.span, width);
  part.lines = layout.lines();
  part.count = part.lines.size();
  if (end < length && part.count > 1) --part.count;
  if (part.count < part.lines.size()) {
    part.height = part.lines[part.count].top;
    part.next = std::max(start + part.lines[part.count].start, start + 1);
  } else {
    part.height = std::ceil(float(layout.size().height));
  }
  return part;
}

void TextPageProvider::paginateLong(size_t index, const std::string& paragraph, double width, float pageHeight,
                                    Pagination& result, float& used) {
  // Its parts are laid out until they fill a page, to know where it starts
  // as any paragraph: a tall one at the top of a page, a short one on the
  // next page when it does not fit in what is left.
  const size_t length = printedBytes(paragraph);
  std::vector<Part> ahead;
  double height = 0;
  for (size_t start = 0; start < length && height <= pageHeight; start = ahead.back().next) {
    ahead.push_back(partOf(index, paragraph, start, width));
    height += ahead.back().height;
  }
  if (used > 0 && used + height > pageHeight) {
    result.pages.emplace_back();
    used = 0;
  }
  for (const Part& part : ahead) placeLines(index, part, pageHeight, result, used);
  for (size_t start = ahead.back().next; start < length;) {
    const Part part = partOf(index, paragraph, start, width);
    placeLines(index, part, pageHeight, result, used);
    start = part.next;
  }
}

void TextPageProvider::placeLines(size_t index, const Part& part, float pageHeight, Pagination& result, float& used) {
  const std::vector<gfx::TextLine>& lines = part.lines;
  size_t line = 0;
  while (line < part.count) {
    const double top = lines[line].top;
    auto fits = [&](size_t l) { return lines[l].top + lines[l].height - top <= double(pageHeight - used); };
    if (used > 0 && !fits(line)) {
      result.pages.emplace_back();
      used = 0;
    }
    size_t end = line + 1;  // at least one line per page, however tall
    while (end < part.count && fits(end)) ++end;
    const double bottom = end < part.count ? lines[end].top : part.height;
    result.pages.back().push_back({index, part.span, top, bottom - top, used, false, line, end - line});
    used += float(bottom - top);
    line = end;
  }
}

const gfx::TextLayout& TextPageProvider::layoutOf(size_t index, const std::string& paragraph, Span span,
                                                  double width) {
  // A paragraph split over pages is drawn once per page; its layout is kept
  // from one page to the next instead of being made again.
  if (!lastLayout_ || lastLayout_->index != index || lastLayout_->span != span || lastLayout_->width != width) {
    const gfx::Font& font = isHeader(paragraph) ? headerFont_ : regularFont_;
    const size_t offset = paragraph.size() - printedBytes(paragraph);
    lastLayout_.emplace(
        CachedLayout{index, span, width, paragraphLayout(paragraph.substr(offset + span.start, span.length), font, width)});
  }
  return lastLayout_->layout;
}

void TextPageProvider::drawPreparedPageInRect(gfx::GraphicsContext& context, gfx::Rect rect) {
  const Pagination& pagination = paginate(rect);
  if (preparedPageNumber_ < 1 || uint64_t(preparedPageNumber_) > pagination.pages.size()) return;
  const std::vector<std::string> paragraphs = strings();
  for (const Piece& piece : pagination.pages[size_t(preparedPageNumber_) - 1]) {
    if (piece.paragraph >= paragraphs.size()) break;
    const gfx::TextLayout& layout = layoutOf(piece.paragraph, paragraphs[piece.paragraph], piece.span, rect.width());
    if (layout.text().empty()) continue;
    const double y = rect.y() + piece.y;
    if (piece.whole) {
      context.drawText(layout, {rect.x(), y}, gfx::Color::black());
    } else {
      // Only this part's lines; the clip keeps the next line's accents out.
      gfx::ScopedGraphicsState state(context);
      context.clip(gfx::Rect(rect.x(), y, rect.width(), piece.height));
      context.drawTextLines(layout, {rect.x(), y - piece.top}, gfx::Color::black(), piece.firstLine, piece.lineCount);
    }
  }
}

// A copy of the started text for one drawing thread. Layouts belong to the
// thread that made them, and a drawer moves between worker threads: it lets go
// of its layout after every page.
class TextPageProvider::Drawer : public PageDrawer {
 public:
  explicit Drawer(const TextPageProvider& started) { text_.copyStarted(started); }

  void drawPageInRect(int64_t page, gfx::GraphicsContext& context, gfx::Rect rect) override {
    text_.preparedPageNumber_ = page;
    text_.drawPreparedPageInRect(context, rect);
    text_.lastLayout_.reset();
  }

 private:
  TextPageProvider text_;
};

PageDrawer::Factory TextPageProvider::threadDrawers() const {
  // One copy made here, on the main thread; each drawer copies it in turn.
  auto started = std::make_shared<TextPageProvider>();
  started->copyStarted(*this);
  return [started]() -> std::unique_ptr<PageDrawer> { return std::make_unique<Drawer>(*started); };
}

void TextPageProvider::copyStarted(const TextPageProvider& other) {
  setStrings(other.strings());
  regularFont_ = other.regularFont_;
  headerFont_ = other.headerFont_;
  pagination_ = other.pagination_;
}

std::vector<std::string> TextPageProvider::paragraphsOf(const std::string& text) {
  std::vector<std::string> paragraphs;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // A space lays out as one line's height, where nothing would take none.
    paragraphs.push_back(line.empty() ? std::string(" ") : std::move(line));
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return paragraphs;
}

std::optional<std::string> TextPageProvider::readFile(const std::filesystem::path& path, std::string& reason) {
  std::string error;
  auto bytes = BoundedFile::read(path, kMaxFileBytes, &error);
  if (!bytes) {
    QLOG_ERROR("cannot read {}: {}", path.string(), error.empty() ? "no such file" : error);
    // The one failure a user can act on is named; the rest read alike.
    std::error_code sizeError;
    const auto size = std::filesystem::file_size(path, sizeError);
    const bool tooLarge = !sizeError && size > kMaxFileBytes;
    reason = localized(tooLarge ? "cloud.text-too-large" : "cloud.text-unreadable");
    return std::nullopt;
  }
  std::string raw(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  bytes.reset();
  return textFromBytes(std::move(raw));
}

}  // namespace quorlane
