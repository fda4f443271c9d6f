#include "platform/kits/brother/BrotherBitmap.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Image.h"

namespace quorlane::brother {
namespace {

int dotsFor(int millimetres, int dpi) { return int(std::lround(millimetres * dpi / 25.4)); }

// Where a span of `inner` starts inside `outer` for an alignment.
int aligned(int outer, int inner, int alignment) {
  switch (alignment) {
    case BrotherPrintSettings::kStart: return 0;
    case BrotherPrintSettings::kEnd: return outer - inner;
    default: return (outer - inner) / 2;
  }
}

}  // namespace

void halftone(std::vector<uint8_t>& grey, int width, int height, int mode) {
  if (mode != BrotherPrintSettings::kErrorDiffusion) {
    for (auto& v : grey) v = v < 128 ? 0 : 255;
    return;
  }
  // Errors in sixteenths, for this row and the next; one spare entry at each end.
  std::vector<int> current(size_t(width) + 2), next(size_t(width) + 2);
  for (int y = 0; y < height; ++y) {
    std::fill(next.begin(), next.end(), 0);
    uint8_t* row = grey.data() + size_t(y) * width;
    for (int x = 0; x < width; ++x) {
      const int wanted = std::clamp(int(row[x]) + current[x + 1] / 16, 0, 255);
      const int out = wanted < 128 ? 0 : 255;
      const int error = wanted - out;
      current[x + 2] += error * 7;
      next[x] += error * 3;
      next[x + 1] += error * 5;
      next[x + 2] += error;
      row[x] = uint8_t(out);
    }
    std::swap(current, next);
  }
}

std::variant<BrotherBitmap, std::string> BrotherBitmap::render(const gfx::Image& image, const BrotherModel& model,
                                                               const BrotherMedia& media,
                                                               const BrotherPrintSettings& settings) {
  gfx::Image upright = image.upright();
  if (upright.isNull() || upright.width() <= 0 || upright.height() <= 0) return std::string("The page is empty");
  // Paper wider than the head is printed across the head's width.
  const int printable = std::min(dotsFor(media.widthMm, model.dpi), model.headDots);

  const bool landscape = settings.orientation == BrotherPrintSettings::kLandscape;
  const double imageWidth = landscape ? upright.height() : upright.width();
  const double imageHeight = landscape ? upright.width() : upright.height();
  const int sheetLength = media.roll() ? 0 : dotsFor(media.lengthMm, model.dpi);
  double scale = model.dpi / 72.0;
  if (settings.printMode == BrotherPrintSettings::kFitToPage) {
    scale = printable / imageWidth;
    if (!media.roll()) scale = std::min(scale, sheetLength / imageHeight);
  }
  const int drawnWidth = std::max(1, int(std::lround(imageWidth * scale)));
  const int drawnHeight = std::max(1, int(std::lround(imageHeight * scale)));

  BrotherBitmap bitmap;
  bitmap.width = model.headDots;
  bitmap.height = media.roll() ? drawnHeight : sheetLength;
  const int mediaLeft = aligned(model.headDots, printable, settings.paperAlignment);
  const double left = mediaLeft + aligned(printable, drawnWidth, settings.horizontalAlignment);
  const double top = aligned(bitmap.height, drawnHeight, settings.verticalAlignment);

  auto context = gfx::BitmapContext::create({double(bitmap.width), double(bitmap.height)});
  if (!context) return std::string("Not enough memory for the page");
  context->fillRect({0, 0, double(bitmap.width), double(bitmap.height)}, gfx::Color::white());
  // Only the media is printable: what falls past it is cut off.
  context->clip({double(mediaLeft), 0, double(printable), double(bitmap.height)});
  if (landscape) {
    // A quarter turn clockwise: the image's left edge becomes the top.
    context->translate(left + drawnWidth, top);
    context->rotate(M_PI / 2);
    context->drawImage(upright, {0, 0, double(drawnHeight), double(drawnWidth)});
  } else {
    context->drawImage(upright, {left, top, double(drawnWidth), double(drawnHeight)});
  }
  gfx::Image page = context->image();
  context.reset();

  std::vector<uint8_t> grey(size_t(bitmap.width) * bitmap.height);
  for (int y = 0; y < bitmap.height; ++y) {
    const auto* pixels = reinterpret_cast<const uint32_t*>(page.data() + size_t(y) * page.stride());
    for (int x = 0; x < bitmap.width; ++x) {
      const uint32_t p = pixels[x];
      grey[size_t(y) * bitmap.width + x] =
          uint8_t((((p >> 16) & 0xFF) * 30 + ((p >> 8) & 0xFF) * 59 + (p & 0xFF) * 11) / 100);
    }
  }
  halftone(grey, bitmap.width, bitmap.height, settings.halftone);

  bitmap.bits.assign(size_t(bitmap.rowBytes()) * bitmap.height, 0);
  for (int y = 0; y < bitmap.height; ++y) {
    uint8_t* row = bitmap.bits.data() + size_t(y) * bitmap.rowBytes();
    for (int x = 0; x < bitmap.width; ++x) {
      if (grey[size_t(y) * bitmap.width + x] == 0) row[x / 8] |= uint8_t(0x80 >> (x % 8));
    }
  }
  return bitmap;
}

}  // namespace quorlane::brother
