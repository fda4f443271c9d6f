#include "printing/raster/ImagePixels.h"

#include <bit>
#include <cstring>
#include <new>

#include "platform/foundation/Log.h"

namespace quorlane {
namespace {

// Image words are native 0xAARRGGBB (bytes B, G, R, A on little-endian
// machines); the drivers read bytes A, R, G, B, which is the word reversed.
inline uint32_t toDriverOrder(uint32_t pixel) {
  if constexpr (std::endian::native == std::endian::little) return __builtin_bswap32(pixel);
  else return pixel;
}

}  // namespace

std::unique_ptr<ImagePixels> ImagePixels::create(gfx::Image image, bool landscape) {
  std::unique_ptr<ImagePixels> pixels(new ImagePixels(landscape));
  if (!pixels->setImage(std::move(image))) return nullptr;
  return pixels;
}

bool ImagePixels::resize(std::vector<uint32_t>& buffer, size_t words) {
  try {
    buffer.assign(words, 0);
    buffer.shrink_to_fit();
    return true;
  } catch (const std::bad_alloc&) {
    QLOG_ERROR("Cannot allocate a row of {} pixels", words);
    return false;
  }
}

bool ImagePixels::setImage(gfx::Image image) {
  std::lock_guard lock(mutex_);
  const int words = landscape_ ? image.height() : image.width();
  if (size_t(words) != buffer_.size() && !resize(buffer_, size_t(words))) return false;
  image_ = std::move(image);
  return true;
}

gfx::Image ImagePixels::image() const {
  std::lock_guard lock(mutex_);
  return image_;
}

gfx::Size ImagePixels::size() const {
  std::lock_guard lock(mutex_);
  if (landscape_) return {double(image_.height()), double(image_.width())};
  return {double(image_.width()), double(image_.height())};
}

bool ImagePixels::captureRow(int32_t row) {
  std::lock_guard lock(mutex_);
  const int width = image_.width(), height = image_.height();
  const int rows = landscape_ ? width : height;
  if (row < 0 || row >= rows || image_.isNull()) return false;
  const uint8_t* pixels = image_.data();
  const size_t stride = size_t(image_.stride());
  uint32_t* out = buffer_.data();
  if (!landscape_) {
    const auto* in = reinterpret_cast<const uint32_t*>(pixels + size_t(row) * stride);
    for (int x = 0; x < width; ++x) out[x] = toDriverOrder(in[x]);
  } else {
    // Turned a quarter turn clockwise: row r is image column r read from the
    // bottom edge up.
    const uint8_t* column = pixels + size_t(row) * 4;
    for (int i = 0; i < height; ++i) {
      uint32_t pixel;
      std::memcpy(&pixel, column + size_t(height - 1 - i) * stride, 4);
      out[i] = toDriverOrder(pixel);
    }
  }
  return true;
}

uint32_t ImagePixels::argb(int32_t x) const {
  if (x < 0 || size_t(x) >= buffer_.size()) return 0;
  return buffer_[size_t(x)];
}

}  // namespace quorlane
