#pragma once
// Ready-made raster command streams of one image for Star printers: Star
// raster mode, Star line-mode raster graphics, 8-dot impact bit images and
// the ESC/POS raster of the portable printers. The image may first be
// dithered by the builder's own error diffusion; transparent parts count as
// white paper. Each stream is made once and kept.

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "platform/graphics/Image.h"

namespace quorlane::star {

class StarBitmap {
 public:
  using Bytes = std::vector<uint8_t>;

  // An image wider than `maxWidth` dots is scaled down to it, keeping its
  // aspect ratio on whole pixels.
  StarBitmap(const gfx::Image& image, int32_t maxWidth, bool dithering);

  // Star raster mode: per line 'b', the byte count (two bytes, low first) and
  // the line; feeds as ESC * r Y nnn NUL.
  std::optional<Bytes> getImageDataForPrinting(bool compress);
  // Star line mode: per line ESC GS S 1 n 1 0 0 and the line; feeds as
  // ESC I n; ends with ESC d 2.
  std::optional<Bytes> getGraphicsDataForPrinting(bool compress);
  // 8-dot impact bit images of at most 199 columns.
  std::optional<Bytes> getImageImpactPrinterForPrinting();
  // ESC/POS raster of the portable printers in bands of 24 rows.
  std::optional<Bytes> getImageMiniDataForPrinting(bool compress, bool pageModeEnable);

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }

 private:
  // One bit per pixel, rows of bytesPerLine(), bit 7 leftmost; false when
  // the image cannot be drawn.
  bool makeRaster();
  int32_t bytesPerLine() const { return (width_ + 7) / 8; }
  bool dot(int32_t x, int32_t y) const;
  const uint8_t* line(int32_t y) const { return bits_.data() + size_t(y) * size_t(bytesPerLine()); }
  template <typename Build>
  std::optional<Bytes> cached(int key, Build build);
  // Every line behind its `head`; with `compress`, runs of empty lines as
  // `feed`s.
  template <typename Head, typename Feed>
  Bytes lines(bool compress, Head head, Feed feed) const;

  gfx::Image image_;
  bool dithering_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  bool rasterTried_ = false;
  std::vector<uint8_t> bits_;
  std::map<int, std::optional<Bytes>> streams_;
};

}  // namespace quorlane::star
