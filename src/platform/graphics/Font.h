#pragma once
// A font of the pinned DejaVu families. Sizes are in the user units of the
// context the text is drawn into (points on a PDF page, pixels of a bitmap).

#include <string>

namespace quorlane::gfx {

struct Font {
  std::string family = "DejaVu Sans";
  double size = 12;
  bool bold = false;
  bool italic = false;

  static Font system(double size) { return {"DejaVu Sans", size, false, false}; }
  static Font boldSystem(double size) { return {"DejaVu Sans", size, true, false}; }
  static Font monospaced(double size) { return {"DejaVu Sans Mono", size, false, false}; }
  static Font serif(double size) { return {"DejaVu Serif", size, false, false}; }

  Font withSize(double newSize) const { return {family, newSize, bold, italic}; }
  Font withBold(bool isBold) const { return {family, size, isBold, italic}; }

  // Distance from the baseline to the top of the tallest glyphs.
  double ascent() const;
  // Distance from the baseline to the bottom of the lowest glyphs.
  double descent() const;
  // The height of one line of text (ascent plus descent).
  double lineHeight() const { return ascent() + descent(); }

  friend bool operator==(const Font&, const Font&) = default;
};

}  // namespace quorlane::gfx
