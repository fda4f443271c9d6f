#include "printing/raster/DitheringImageConverter.h"

#include <algorithm>
#include <memory>
#include <new>

#include "platform/foundation/Log.h"

namespace quorlane {
namespace {

inline int saturate(int value) { return std::min(std::max(value, 0), 255); }

// The page over white paper, as one brightened grey byte per pixel.
// Premultiplied pixels over opaque white: each colour gains what the alpha
// leaves uncovered (clamped, as compositing does for a colour above its alpha).
// The weighted channels come from tables holding the very products the sum
// would compute, and a pixel like its left neighbour reuses its grey, which
// on paper-white pages is nearly every pixel.
class GreyConversion {
 public:
  GreyConversion() {
    for (int v = 0; v < 256; ++v) {
      red_[v] = 0.30f * float(v);
      green_[v] = 0.59f * float(v);
      blue_[v] = 0.11f * float(v);
    }
  }

  void run(const gfx::Image& image, uint8_t* grey) const {
    const int width = image.width(), height = image.height();
    const uint8_t* pixels = image.data();
    for (int y = 0; y < height; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(pixels + size_t(y) * size_t(image.stride()));
      uint8_t* out = grey + size_t(y) * width;
      uint32_t previous = row[0];
      uint8_t value = convert(previous);
      for (int x = 0; x < width; ++x) {
        const uint32_t p = row[x];
        if (p != previous) {
          previous = p;
          value = convert(p);
        }
        out[x] = value;
      }
    }
  }

 private:
  uint8_t convert(uint32_t p) const {
    const uint32_t paper = 255 - (p >> 24);
    const uint32_t r = std::min(((p >> 16) & 0xFF) + paper, 255u), g = std::min(((p >> 8) & 0xFF) + paper, 255u),
                   b = std::min((p & 0xFF) + paper, 255u);
    return uint8_t(std::min((green_[g] + red_[r] + blue_[b]) * 1.25f, 255.0f));
  }

  float red_[256], green_[256], blue_[256];
};

// Atkinson diffusion over the grey plane in place. Each share is added and
// clamped on its own, in scan order, so every pixel sees the same sequence of
// sums whichever path handles it.
class Diffusion {
 public:
  Diffusion(uint8_t* grey, int width, int height) : grey_(grey), width_(width), height_(height) {}

  void run() {
    for (int y = 0; y < height_; ++y) {
      if (y + 2 >= height_ || width_ < 4) {
        for (int x = 0; x < width_; ++x) pixelAtEdge(x, y);
        continue;
      }
      pixelAtEdge(0, y);
      interior(y);
      pixelAtEdge(width_ - 2, y);
      pixelAtEdge(width_ - 1, y);
    }
  }

 private:
  static int threshold(int value) { return value >= 128 ? 255 : 0; }

  // Neighbours past the right or bottom edge fall on the edge itself; the
  // lower-left share of a pixel in the first column has no pixel to go to and
  // is dropped.
  void pixelAtEdge(int x, int y) {
    uint8_t& v = at(x, y);
    const int out = threshold(v);
    const int d = (int(v) - out) / 8;
    share(x + 1, y, d);
    share(x + 2, y, d);
    if (x > 0) share(x - 1, y + 1, d);
    share(x, y + 1, d);
    share(x + 1, y + 1, d);
    share(x, y + 2, d);
    v = uint8_t(out);
  }

  // Columns 1 … width - 3 of a row with two rows below it: no share leaves
  // the plane. The two pixels to the right ride in registers. A pixel within
  // 7 of black or white has no error to spread (the eighths round to zero).
  void interior(int y) {
    uint8_t* row = &at(0, y);
    uint8_t* below = row + width_;
    uint8_t* twoBelow = below + width_;
    int current = row[1], next = row[2];
    for (int x = 1; x <= width_ - 3; ++x) {
      const int out = threshold(current);
      const int d = (current - out) / 8;
      row[x] = uint8_t(out);
      if (d == 0) {
        current = next;
        next = row[x + 2];
        continue;
      }
      current = saturate(next + d);
      next = saturate(row[x + 2] + d);
      below[x - 1] = uint8_t(saturate(below[x - 1] + d));
      below[x] = uint8_t(saturate(below[x] + d));
      below[x + 1] = uint8_t(saturate(below[x + 1] + d));
      twoBelow[x] = uint8_t(saturate(twoBelow[x] + d));
    }
    row[width_ - 2] = uint8_t(current);
    row[width_ - 1] = uint8_t(next);
  }

  uint8_t& at(int x, int y) { return grey_[size_t(y) * width_ + x]; }
  void share(int x, int y, int amount) {
    uint8_t& v = at(std::min(x, width_ - 1), std::min(y, height_ - 1));
    v = uint8_t(saturate(int(v) + amount));
  }

  uint8_t* grey_;
  const int width_, height_;
};

}  // namespace

gfx::Image DitheringImageConverter::imageByConvertingToBlackAndWhite(const gfx::Image& image) const {
  const gfx::Image upright = image.upright();
  if (!upright) return {};
  const int width = upright.width(), height = upright.height();
  gfx::Image result = gfx::Image::create(width, height);
  if (!result) return {};
  // Every byte is written by the grey pass, so the plane starts uninitialised.
  std::unique_ptr<uint8_t[]> grey(new (std::nothrow) uint8_t[size_t(width) * height]);
  if (!grey) {
    QLOG_ERROR("Cannot allocate a grey plane of {} x {}", width, height);
    return {};
  }
  static const GreyConversion conversion;
  conversion.run(upright, grey.get());
  Diffusion(grey.get(), width, height).run();

  uint8_t* pixels = result.mutableData();
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(pixels + size_t(y) * size_t(result.stride()));
    const uint8_t* in = grey.get() + size_t(y) * width;
    for (int x = 0; x < width; ++x) {
      const uint32_t v = in[x];
      row[x] = 0xFF000000u | v << 16 | v << 8 | v;
    }
  }
  result.markDirty();
  return result;
}

}  // namespace quorlane
