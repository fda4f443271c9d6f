#pragma once
// The fonts every text is laid out with: fontconfig sees only the DejaVu
// folder, and hinting and rounding of glyph positions are off, so a text
// measures the same on every machine and at every scale.
// The font folder can be set with QUORLANE_FONTS (default: Debian's DejaVu folder).

#include <pango/pango.h>

#include "platform/graphics/Font.h"

namespace quorlane::gfx {

class FontLibrary {
 public:
  // Makes the pinned fonts the process's fontconfig configuration; done
  // before anything else in the process asks fontconfig for fonts.
  static void pin();
  // The Pango context of the calling thread (Pango objects are not shared
  // between threads; each thread gets its own over the same pinned fonts).
  static PangoContext* context();
  // A description of `font` with its size in user units; free with
  // pango_font_description_free.
  static PangoFontDescription* describe(const Font& font);
};

}  // namespace quorlane::gfx
