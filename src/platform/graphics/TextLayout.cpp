/*
 * Wraps one Pango layout made on the FontLibrary context. Text, font, width, break mode and line
 * limit are kept as fields and pushed into the layout whenever one of them changes. Width, mode
 * and limit always go through applyWrapping, so they are set together. Measuring and drawing read
 * the layout as Pango last laid it out. Alignment lives only in the Pango layout. Moves hand over
 * the layout pointer and leave the source holding none, so only the owning object unrefs it.
 */
#include "platform/graphics/TextLayout.h"

#include <pango/pangocairo.h>

#include <climits>
#include <cmath>
#include <utility>

#include "platform/graphics/FontLibrary.h"

namespace quorlane::gfx {
namespace {

// Pango lengths are integers in PANGO_SCALE units per point, and this divides them back. With a
// scale of 1024, a width of 51200 gives 50.
double fromPango(int units) { return double(units) / PANGO_SCALE; }

int toPango(double value) {
  // Non-finite or non-positive widths give 0. applyWrapping then raises that to 1 instead of using
  // -1, which would turn wrapping off.
  if (!std::isfinite(value) || value <= 0) return 0;
  // Values at or beyond INT_MAX units are clamped instead of overflowing the int. Other values
  // round to the nearest unit: 10.3 × 1024 = 10547.2, which becomes 10547.
  return value * PANGO_SCALE >= INT_MAX ? INT_MAX : int(std::lround(value * PANGO_SCALE));
}

}  // namespace

TextLayout::TextLayout(std::string text, Font font)
    : text_(std::move(text)), font_(std::move(font)), layout_(pango_layout_new(FontLibrary::context())) {
  // Pango counts text in bytes, as the TextLine offsets do, so the byte length is passed.
  pango_layout_set_text(layout_, text_.c_str(), int(text_.size()));
  // A word broken across lines is drawn as it stands, with no hyphen: texts
  // name paths and addresses, which must read exactly as they are.
  PangoAttrList* attributes = pango_attr_list_new();
  // The list is reference-counted. The layout takes its own reference when the list is set, so
  // this one is dropped at once.
  pango_attr_list_insert(attributes, pango_attr_insert_hyphens_new(FALSE));
  pango_layout_set_attributes(layout_, attributes);
  pango_attr_list_unref(attributes);
  // A new layout gets its font through the same path as later changes. Wrapping is then set from
  // the field defaults: words wrap, there is no width and there is no line limit.
  setFont(font_);
  applyWrapping();
}

TextLayout::~TextLayout() {
  if (layout_) g_object_unref(layout_);
}

// The layout pointer is taken and other is left null, so other's destructor releases nothing.
// Alignment travels with the pointer because no field holds it.
TextLayout::TextLayout(TextLayout&& other) noexcept
    : text_(std::move(other.text_)),
      font_(std::move(other.font_)),
      width_(other.width_),
      mode_(other.mode_),
      maxLines_(other.maxLines_),
      layout_(std::exchange(other.layout_, nullptr)) {}

TextLayout& TextLayout::operator=(TextLayout&& other) noexcept {
  if (this != &other) {
    // This object's own layout is released before the other's is taken. The self check keeps it
    // from releasing the layout it would keep.
    if (layout_) g_object_unref(layout_);
    text_ = std::move(other.text_);
    font_ = std::move(other.font_);
    width_ = other.width_;
    mode_ = other.mode_;
    maxLines_ = other.maxLines_;
    layout_ = std::exchange(other.layout_, nullptr);
  }
  return *this;
}

void TextLayout::setText(std::string text) {
  text_ = std::move(text);
  // Only the text is replaced; the font, width and wrapping already set on the layout stay in
  // force.
  pango_layout_set_text(layout_, text_.c_str(), int(text_.size()));
}

void TextLayout::setFont(Font font) {
  font_ = std::move(font);
  // describe returns a new description, which this method frees. Pango keeps its own copy.
  PangoFontDescription* description = FontLibrary::describe(font_);
  pango_layout_set_font_description(layout_, description);
  pango_font_description_free(description);
}

void TextLayout::setWidth(std::optional<double> width) {
  width_ = width;
  applyWrapping();
}

void TextLayout::setAlignment(TextAlignment alignment) {
  // Justified is Pango's justify flag on a left-aligned layout. Every other alignment passes
  // false, so switching away from Justified clears the flag.
  pango_layout_set_justify(layout_, alignment == TextAlignment::Justified);
  switch (alignment) {
    case TextAlignment::Center: pango_layout_set_alignment(layout_, PANGO_ALIGN_CENTER); break;
    case TextAlignment::Right: pango_layout_set_alignment(layout_, PANGO_ALIGN_RIGHT); break;
    case TextAlignment::Left:
    case TextAlignment::Justified: pango_layout_set_alignment(layout_, PANGO_ALIGN_LEFT); break;
  }
}

void TextLayout::setLineBreakMode(LineBreakMode mode) {
  mode_ = mode;
  applyWrapping();
}

void TextLayout::setMaxLines(int lines) {
  // A negative count becomes 0, which means no limit.
  maxLines_ = std::max(lines, 0);
  applyWrapping();
}

void TextLayout::applyWrapping() {
  // Clipped lines do not wrap; truncated lines need the width to know where
  // the ellipsis goes, and Pango keeps them to one line per paragraph.
  const bool wraps = mode_ == LineBreakMode::WordWrap || mode_ == LineBreakMode::CharWrap;
  // Pango's -1 means no width, and both Clip and a missing width give it. Otherwise the width is
  // at least 1 unit, because toPango can return 0.
  pango_layout_set_width(layout_, width_ && mode_ != LineBreakMode::Clip ? std::max(toPango(*width_), 1) : -1);
  // WordWrap maps to Pango's word-then-character mode, so a word wider than the line still breaks.
  pango_layout_set_wrap(layout_, mode_ == LineBreakMode::CharWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
  const bool ellipsize = mode_ == LineBreakMode::TruncateTail || (wraps && maxLines_ > 0);
  // An ellipsis needs a width to cut at, so without one even TruncateTail lays out whole lines.
  // With WordWrap, width 100 and maxLines_ 3, the third line ends with the ellipsis.
  pango_layout_set_ellipsize(layout_, ellipsize && width_ ? PANGO_ELLIPSIZE_END : PANGO_ELLIPSIZE_NONE);
  // A negative Pango height counts lines per paragraph, so maxLines_ 3 becomes -3. In
  // TruncateTail, -1 keeps each paragraph to one line.
  pango_layout_set_height(layout_, wraps && maxLines_ > 0 ? -maxLines_ : -1);
}

Size TextLayout::measure(const std::string& text, const Font& font, std::optional<double> width) {
  // This is a throwaway layout with default wrapping. With no width, every paragraph is measured
  // on one line.
  TextLayout layout(text, font);
  layout.setWidth(width);
  return layout.size();
}

Size TextLayout::size() const {
  PangoRectangle logical;
  // The logical rectangle is used rather than the ink one, so spacing around the glyphs counts
  // toward the size.
  pango_layout_get_extents(layout_, nullptr, &logical);
  return {fromPango(logical.width), fromPango(logical.height)};
}

int TextLayout::lineCount() const { return pango_layout_get_line_count(layout_); }

std::vector<TextLine> TextLayout::lines() const {
  std::vector<TextLine> result;
  PangoLayoutIter* iter = pango_layout_get_iter(layout_);
  // A Pango layout always has at least one line, even for empty text. The first line is therefore
  // read before advancing.
  do {
    PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(iter, nullptr, &logical);
    int top, bottom;
    pango_layout_iter_get_line_yrange(iter, &top, &bottom);
    TextLine entry;
    entry.start = size_t(line->start_index);
    entry.length = size_t(line->length);
    entry.top = fromPango(top);
    // Top and height come from the line's y-range in layout coordinates, not from the logical
    // rectangle.
    entry.height = fromPango(bottom - top);
    entry.baseline = fromPango(pango_layout_iter_get_baseline(iter));
    entry.width = fromPango(logical.width);
    result.push_back(entry);
  } while (pango_layout_iter_next_line(iter));
  pango_layout_iter_free(iter);
  return result;
}

double TextLayout::baseline() const { return fromPango(pango_layout_get_baseline(layout_)); }

void TextLayout::show(cairo_t* cr) const { pango_cairo_show_layout(cr, layout_); }

// Draws lines first through first+count-1, placed relative to the current point on entry. x is
// offset by each line's logical x, which alignment sets. y sits at the line's baseline, because a
// layout line is drawn from its baseline at the current point.
void TextLayout::showLines(cairo_t* cr, size_t first, size_t count) const {
  double x, y;
  cairo_get_current_point(cr, &x, &y);
  PangoLayoutIter* iter = pango_layout_get_iter(layout_);
  for (size_t index = 0; index < first + count; ++index) {
    if (index >= first) {
      PangoRectangle logical;
      pango_layout_iter_get_line_extents(iter, nullptr, &logical);
      cairo_move_to(cr, x + fromPango(logical.x), y + fromPango(pango_layout_iter_get_baseline(iter)));
      pango_cairo_show_layout_line(cr, pango_layout_iter_get_line_readonly(iter));
    }
    if (!pango_layout_iter_next_line(iter)) break;
  }
  pango_layout_iter_free(iter);
}

}  // namespace quorlane::gfx
