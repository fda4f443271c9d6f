#pragma once
// Turns a page into pure black and white dots for thermal and receipt
// printers: a brightened grey version of the page is thresholded and each
// pixel's rounding error is spread over six neighbours, one eighth each
// (Atkinson error diffusion).

#include "platform/graphics/Image.h"

namespace quorlane {

class DitheringImageConverter {
 public:
  // An opaque image of the same pixel size; transparent parts of the input
  // count as white paper. Null when the image is null or memory runs out.
  gfx::Image imageByConvertingToBlackAndWhite(const gfx::Image& image) const;
};

}  // namespace quorlane
