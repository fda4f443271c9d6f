#include "printing/raster/ImagePixels.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/foundation/Log.h"
#include "printing/drivers/DriverPageSource.h"
#include "printing/raster/Vectorise.h"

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

// Lightness divides by 1000 as ((sum >> 3) * 33555) >> 22, which equals
// sum / 1000 for every sum up to 255000 and keeps each product within 32
// bits, so the loops vectorise.
inline uint32_t lightness(uint32_t pixel) {
  const uint32_t sum = 299 * ((pixel >> 16) & 0xFF) + 587 * ((pixel >> 8) & 0xFF) + 114 * (pixel & 0xFF);
  return ((sum >> 3) * 33555) >> 22;
}

QUORLANE_ALWAYS_INLINE void inkRow(const uint32_t* __restrict in, int count, uint8_t* __restrict out) {
  for (int x = 0; x < count; ++x) out[x] = uint8_t(255 - lightness(in[x]));
}

QUORLANE_ALWAYS_INLINE void greyRgbRow(const uint32_t* __restrict in, int count, uint8_t* __restrict out) {
  for (int x = 0; x < count; ++x) {
    const auto luma = uint8_t(lightness(in[x]));
    out[3 * x] = luma;
    out[3 * x + 1] = luma;
    out[3 * x + 2] = luma;
  }
}

QUORLANE_ALWAYS_INLINE void rgbRow(const uint32_t* __restrict in, int count, uint8_t* __restrict out) {
  for (int x = 0; x < count; ++x) {
    const uint32_t pixel = in[x];
    out[3 * x] = uint8_t(pixel >> 16);
    out[3 * x + 1] = uint8_t(pixel >> 8);
    out[3 * x + 2] = uint8_t(pixel);
  }
}

QUORLANE_ALWAYS_INLINE void convertBody(const uint32_t* in, int count, int32_t colorMode, uint8_t* out) {
  switch (colorMode) {
    case DriverPageSource::kColorModeGrey: return inkRow(in, count, out);
    case DriverPageSource::kColorModeMonochrome: return greyRgbRow(in, count, out);
    default: return rgbRow(in, count, out);
  }
}

using ConvertFunction = void (*)(const uint32_t*, int, int32_t, uint8_t*);

QUORLANE_VECTORISE void convertPortable(const uint32_t* in, int count, int32_t colorMode, uint8_t* out) {
  convertBody(in, count, colorMode, out);
}

#if QUORLANE_HAS_AVX2_BUILD
QUORLANE_AVX2 QUORLANE_VECTORISE void convertAvx2(const uint32_t* in, int count, int32_t colorMode, uint8_t* out) {
  convertBody(in, count, colorMode, out);
}
#endif

ConvertFunction chooseConvert() {
#if QUORLANE_HAS_AVX2_BUILD
  if (hasAvx2()) return convertAvx2;
#endif
  return convertPortable;
}

// One pass from native pixels to a driver's row.
void convert(const uint32_t* in, int count, int32_t colorMode, uint8_t* out) {
  static const ConvertFunction function = chooseConvert();
  if (count > 0) function(in, count, colorMode, out);
}

// Turned a quarter turn clockwise, presented row r is image column r read
// from the bottom edge up. The band of presented rows [first, first + kBand)
// is filled in blocks of four image rows by four columns: each block is four
// loads, a 4 x 4 transpose in registers and four stores, so every image cache
// line is read once.
void turnBand(const uint8_t* pixels, size_t stride, int width, int height, int first, uint32_t* band) {
  const int columns = std::min(ImagePixels::kBand, width - first);
  auto line = [&](int i) {  // image row feeding presented column i
    return reinterpret_cast<const uint32_t*>(pixels + size_t(height - 1 - i) * stride) + first;
  };
  int i = 0;
#if defined(__SSE2__)
  // Image rows lie pages apart, beyond what the hardware prefetcher follows;
  // asking for rows sixteen ahead keeps enough of them on the way.
  constexpr int kPrefetchRows = 16;
  const int blockColumns = columns - columns % 4;
  for (; i + 4 <= height; i += 4) {
    const uint32_t *l0 = line(i), *l1 = line(i + 1), *l2 = line(i + 2), *l3 = line(i + 3);
    if (i + kPrefetchRows + 4 <= height) {
      for (int j = 0; j < 4; ++j) {
        const auto* ahead = reinterpret_cast<const char*>(line(i + kPrefetchRows + j));
        for (int offset = 0; offset < columns * 4; offset += 64) _mm_prefetch(ahead + offset, _MM_HINT_T0);
      }
    }
    for (int k = 0; k < blockColumns; k += 4) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(l0 + k));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(l1 + k));
      const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(l2 + k));
      const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(l3 + k));
      const __m128i ab0 = _mm_unpacklo_epi32(a, b), ab1 = _mm_unpackhi_epi32(a, b);
      const __m128i cd0 = _mm_unpacklo_epi32(c, d), cd1 = _mm_unpackhi_epi32(c, d);
      uint32_t* out = band + size_t(k) * height + i;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi64(ab0, cd0));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + height), _mm_unpackhi_epi64(ab0, cd0));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * size_t(height)), _mm_unpacklo_epi64(ab1, cd1));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * size_t(height)), _mm_unpackhi_epi64(ab1, cd1));
    }
    for (int k = blockColumns; k < columns; ++k)
      for (int j = 0; j < 4; ++j) band[size_t(k) * height + i + j] = line(i + j)[k];
  }
#endif
  for (; i < height; ++i) {
    const uint32_t* in = line(i);
    for (int k = 0; k < columns; ++k) band[size_t(k) * height + i] = in[k];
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
    bandStart_ = row - row % kBand;
    turnBand(pixels, stride, image_.width(), height, bandStart_, band_.data());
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
