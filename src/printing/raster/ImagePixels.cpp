#include "printing/raster/ImagePixels.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "platform/foundation/Log.h"
#include "printing/drivers/DriverPageSource.h"

namespace quorlane {
namespace {

// Image words are native 0xAARRGGBB (bytes B, G, R, A on little-endian
// machines); the drivers read bytes A, R, G, B, which is the word reversed.
inline uint32_t toDriverOrder(uint32_t pixel) {
  if constexpr (std::endian::native == std::endian::little) return __builtin_bswap32(pixel);
  else return pixel;
}

// A whole row, four pixels at a time.
void toDriverOrder(const uint32_t* in, uint32_t* out, int count) {
  int i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    using Words = uint32_t __attribute__((vector_size(16)));
    for (; i + 4 <= count; i += 4) {
      Words v;
      std::memcpy(&v, in + i, sizeof v);
      v = (v << 24) | ((v & 0xFF00) << 8) | ((v >> 8) & 0xFF00) | (v >> 24);
      std::memcpy(out + i, &v, sizeof v);
    }
  }
  for (; i < count; ++i) out[i] = toDriverOrder(in[i]);
}

inline uint32_t red(uint32_t pixel) { return (pixel >> 16) & 0xFF; }
inline uint32_t green(uint32_t pixel) { return (pixel >> 8) & 0xFF; }
inline uint32_t blue(uint32_t pixel) { return pixel & 0xFF; }
inline uint8_t lightness(uint32_t pixel) {
  return uint8_t((299 * red(pixel) + 587 * green(pixel) + 114 * blue(pixel)) / 1000);
}

// Three bytes (a, b, c in memory order) written as one four-byte store whose
// last byte the next pixel overwrites; the caller writes the row's last
// pixel byte by byte so nothing lands past the row.
inline void storeThree(uint8_t* out, uint32_t a, uint32_t b, uint32_t c) {
  uint32_t word;
  if constexpr (std::endian::native == std::endian::little) word = a | b << 8 | c << 16;
  else word = a << 24 | b << 16 | c << 8;
  std::memcpy(out, &word, 4);
}

// One pass from native pixels to a driver's row.
void convert(const uint32_t* in, int count, int32_t colorMode, uint8_t* out) {
  if (count <= 0) return;
  switch (colorMode) {
    case DriverPageSource::kColorModeGrey:
      for (int x = 0; x < count; ++x) out[x] = uint8_t(255 - lightness(in[x]));
      return;
    case DriverPageSource::kColorModeMonochrome:
      for (int x = 0; x < count - 1; ++x) {
        const uint32_t luma = lightness(in[x]);
        storeThree(out + 3 * x, luma, luma, luma);
      }
      std::fill_n(out + 3 * (count - 1), 3, lightness(in[count - 1]));
      return;
    default: {
      for (int x = 0; x < count - 1; ++x) storeThree(out + 3 * x, red(in[x]), green(in[x]), blue(in[x]));
      const uint32_t last = in[count - 1];
      uint8_t* end = out + 3 * (count - 1);
      end[0] = uint8_t(red(last));
      end[1] = uint8_t(green(last));
      end[2] = uint8_t(blue(last));
      return;
    }
  }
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
  if (landscape_) {
    const size_t bandWords = size_t(words) * kBand;
    if (bandWords != band_.size() && !resize(band_, bandWords)) return false;
  }
  image_ = std::move(image);
  bandStart_ = -1;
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

int32_t ImagePixels::rowCount() const {
  if (image_.isNull()) return 0;
  return landscape_ ? image_.width() : image_.height();
}

const uint32_t* ImagePixels::nativeRow(int32_t row) {
  const uint8_t* pixels = image_.data();
  const size_t stride = size_t(image_.stride());
  if (!landscape_) return reinterpret_cast<const uint32_t*>(pixels + size_t(row) * stride);
  const int height = image_.height();
  if (bandStart_ < 0 || row < bandStart_ || row >= bandStart_ + kBand) {
    // Turned a quarter turn clockwise: presented row r is image column r read
    // from the bottom edge up. One walk down the image turns a whole band.
    bandStart_ = row - row % kBand;
    const int columns = std::min(kBand, image_.width() - bandStart_);
    uint32_t* band = band_.data();
    for (int i = 0; i < height; ++i) {
      const auto* line = reinterpret_cast<const uint32_t*>(pixels + size_t(height - 1 - i) * stride) + bandStart_;
      for (int k = 0; k < columns; ++k) band[size_t(k) * height + i] = line[k];
    }
  }
  return band_.data() + size_t(row - bandStart_) * height;
}

bool ImagePixels::captureRow(int32_t row) {
  std::lock_guard lock(mutex_);
  if (row < 0 || row >= rowCount()) return false;
  const int width = landscape_ ? image_.height() : image_.width();
  toDriverOrder(nativeRow(row), buffer_.data(), width);
  return true;
}

bool ImagePixels::convertRow(int32_t row, int32_t colorMode, uint8_t* out) {
  std::lock_guard lock(mutex_);
  if (row < 0 || row >= rowCount()) return false;
  const int width = landscape_ ? image_.height() : image_.width();
  convert(nativeRow(row), width, colorMode, out);
  return true;
}

uint32_t ImagePixels::argb(int32_t x) const {
  if (x < 0 || size_t(x) >= buffer_.size()) return 0;
  return buffer_[size_t(x)];
}

}  // namespace quorlane
