#pragma once
// A rendered page handed to the raster drivers one row of 32-bit pixels at a
// time. For a landscape job the page is presented turned a quarter turn
// clockwise, so drivers always see portrait rows. Only one row buffer exists
// besides the page itself; rows are read straight from the page's pixels.
//
// Row format: per pixel the bytes alpha, red, green, blue in memory order,
// colours premultiplied; read as a little-endian word (argb) alpha is in bits
// 0-7 and blue in bits 24-31, so opaque red reads 0x0000FFFF.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/graphics/Image.h"

namespace quorlane {

class ImagePixels {
 public:
  // Null when the row buffer cannot be allocated; the caller fails the page.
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

  gfx::Image image() const;
  // Presents another page; false when its row buffer cannot be allocated.
  bool setImage(gfx::Image image);

 private:
  explicit ImagePixels(bool landscape) : landscape_(landscape) {}
  static bool resize(std::vector<uint32_t>& buffer, size_t words);

  mutable std::mutex mutex_;
  gfx::Image image_;
  bool landscape_;
  std::vector<uint32_t> buffer_;
};

}  // namespace quorlane
