#pragma once
// A text laid out in one font: wrapped at word boundaries to a width, aligned,
// measured and drawn. A layout belongs to the thread that made it.

#include <cairo.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"

typedef struct _PangoLayout PangoLayout;

namespace quorlane::gfx {

enum class TextAlignment { Left, Center, Right, Justified };

enum class LineBreakMode {
  WordWrap,      // break between words; a word longer than the width breaks between characters
  CharWrap,      // break between any two characters
  TruncateTail,  // one line per paragraph, ended with "…" when it does not fit
  Clip,          // one line per paragraph, cut at the edge when drawn
};

// One laid-out line: its bytes in the text and its place in the layout.
struct TextLine {
  size_t start = 0;   // byte offset in the text
  size_t length = 0;  // bytes, without the line break
  double top = 0;
  double height = 0;
  double baseline = 0;  // from the top of the layout
  double width = 0;
};

class TextLayout {
 public:
  explicit TextLayout(std::string text = {}, Font font = Font::system(12));
  ~TextLayout();
  TextLayout(TextLayout&& other) noexcept;
  TextLayout& operator=(TextLayout&& other) noexcept;
  TextLayout(const TextLayout&) = delete;
  TextLayout& operator=(const TextLayout&) = delete;

  const std::string& text() const { return text_; }
  void setText(std::string text);
  const Font& font() const { return font_; }
  void setFont(Font font);
  // Lines wrap at this width; none lays every paragraph out on one line.
  void setWidth(std::optional<double> width);
  std::optional<double> width() const { return width_; }
  void setAlignment(TextAlignment alignment);
  void setLineBreakMode(LineBreakMode mode);
  // At most this many lines per paragraph when wrapping (0: no limit); the
  // last one shown ends with "…" when text is left out.
  void setMaxLines(int lines);

  // The size of `text` in `font`, wrapped at `width` when one is given.
  static Size measure(const std::string& text, const Font& font, std::optional<double> width = {});

  // The extent of the laid-out text. An empty text is one empty line high.
  Size size() const;
  int lineCount() const;
  std::vector<TextLine> lines() const;
  // Baseline of the first line from the top of the layout.
  double baseline() const;

  // Draws with the top-left corner at the current point of `cr` with its source.
  void show(cairo_t* cr) const;

 private:
  void applyWrapping();

  std::string text_;
  Font font_;
  std::optional<double> width_;
  LineBreakMode mode_ = LineBreakMode::WordWrap;
  int maxLines_ = 0;
  PangoLayout* layout_ = nullptr;
};

}  // namespace quorlane::gfx
