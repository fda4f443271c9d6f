#pragma once
// A rendered page handed to the raster drivers one row at a time. For a
// landscape job the page is presented turned a quarter turn clockwise, so
// drivers always see portrait rows.
//
// Rows come in two forms. captureRow()/row() give 32-bit pixels: per pixel the
// bytes alpha, red, green, blue in memory order, colours premultiplied; read as
// a little-endian word (argb) alpha is in bits 0-7 and blue in bits 24-31, so
// opaque red reads 0x0000FFFF. convertRow() writes a row straight in the form
// a driver asks for (ink grey, grey RGB or RGB) in one pass over the page.
//
// Landscape rows are image columns. Reading one column touches a cache line
// per image row, so the columns are turned a band at a time: one walk down the
// image, in blocks of four rows by four columns with the rows ahead
// prefetched, fills kBand presented rows, and the next kBand - 1 rows cost a
// copy.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/graphics/Image.h"

namespace quorlane {

class ImagePixels {
 public:
  // Presented rows turned together in one walk down a landscape image: 64
  // pixels are four whole cache lines of an image row, and the band of an
  // A4 page at 600 dpi (1.3 MB) stays in the second-level cache.
  static constexpr int32_t kBand = 64;

  // Null when the row buffers cannot be allocated; the caller fails the page.
  static std::unique_ptr<ImagePixels> create(gfx::Image image, bool landscape);

  // Width and height of the presented raster: the image's, exchanged for landscape.
  gfx::Size size() const;
  // Reads row `row` of the presented raster into the row buffer. False, with
  // the previous row kept, for a row outside the raster.
  bool captureRow(int32_t row);
  // Pixel `x` of the last captured row; 0 outside the row.
  uint32_t argb(int32_t x) const;
  // The captured row, size().width words.
  const uint32_t* row() const { return buffer_.data(); }

  // Writes row `row` into `out` in a driver's form (DriverPageSource::ColorMode):
  // grey is one ink byte per pixel (255 - lightness), monochrome the lightness
  // three times, anything else red, green, blue. Lightness is
  // (299 red + 587 green + 114 blue) / 1000 of the premultiplied bytes. False,
  // leaving `out` untouched, for a row outside the raster.
  bool convertRow(int32_t row, int32_t colorMode, uint8_t* out);

  gfx::Image image() const;
  // Presents another page; false when its row buffers cannot be allocated.
  bool setImage(gfx::Image image);

 private:
  explicit ImagePixels(bool landscape) : landscape_(landscape) {}
  static bool resize(std::vector<uint32_t>& buffer, size_t words);
  // The presented row `row` as native 0xAARRGGBB words: the image row itself
  // in portrait, else a row of the turned band (refilled when needed). Called
  // with the lock held and `row` checked.
  const uint32_t* nativeRow(int32_t row);
  int32_t rowCount() const;

  mutable std::mutex mutex_;
  gfx::Image image_;
  bool landscape_;
  std::vector<uint32_t> buffer_;
  // Landscape only: kBand presented rows starting at bandStart_, native order.
  std::vector<uint32_t> band_;
  int32_t bandStart_ = -1;
};

}  // namespace quorlane
