#include "platform/graphics/BmpCodec.h"

#include <bit>
#include <cstdlib>
#include <vector>

#include "platform/graphics/PixelFormat.h"

namespace quorlane::gfx {
namespace {

uint32_t le16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t le32(const uint8_t* p) { return le16(p) | le16(p + 2) << 16; }

// One colour channel held under a bit mask, widened to 8 bits.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
  explicit Channel(uint32_t m = 0) : mask(m) {
    if (m) {
      shift = std::countr_zero(m);
      bits = std::popcount(m);
    }
  }
  uint32_t read(uint32_t pixel, uint32_t absent) const {
    if (!mask) return absent;
    const uint32_t value = (pixel & mask) >> shift;
    const uint32_t max = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
    return uint32_t((uint64_t(value) * 255 + max / 2) / max);
  }
};

enum Compression : uint32_t { kRgb = 0, kBitFields = 3, kAlphaBitFields = 6 };

}  // namespace

Image BmpCodec::decode(const uint8_t* data, size_t size, std::string& error) {
  auto fail = [&](const char* message) {
    error = std::string("Cannot decode BMP: ") + message;
    return Image();
  };
  const size_t pixelOffset = le32(data + 10);
  const size_t headerSize = le32(data + 14);
  if (headerSize < 12 || 14 + headerSize > size) return fail("truncated header");
  const uint8_t* header = data + 14;
  int64_t width, height;
  uint32_t bitCount, compression = kRgb, paletteCount = 0;
  const bool core = headerSize < 40;
  if (core) {
    width = le16(header + 4);
    height = int16_t(le16(header + 6));
    bitCount = le16(header + 10);
  } else {
    width = int32_t(le32(header + 4));
    height = int32_t(le32(header + 8));
    bitCount = le16(header + 14);
    compression = le32(header + 16);
    paletteCount = le32(header + 32);
  }
  const bool topDown = height < 0;
  height = std::llabs(height);
  if (width <= 0 || height <= 0 || width * height > Image::kMaxPixels) return fail("bad size");
  if (compression != kRgb && compression != kBitFields && compression != kAlphaBitFields)
    return fail("compressed bitmaps are not supported");

  // Masks: fixed for plain 16 and 32 bits; after the info header, or inside a
  // longer header, for bit fields.
  Channel red, green, blue, alpha;
  if (compression == kRgb && bitCount == 16) {
    red = Channel(0x7C00), green = Channel(0x03E0), blue = Channel(0x001F);
  } else if (compression == kRgb && bitCount == 32) {
    red = Channel(0xFF0000), green = Channel(0xFF00), blue = Channel(0xFF);
  } else if (compression != kRgb) {
    const size_t masksAt = 14 + 40;
    const size_t maskCount = compression == kAlphaBitFields || headerSize >= 56 ? 4 : 3;
    if (masksAt + maskCount * 4 > size) return fail("truncated masks");
    red = Channel(le32(data + masksAt)), green = Channel(le32(data + masksAt + 4));
    blue = Channel(le32(data + masksAt + 8));
    if (maskCount == 4) alpha = Channel(le32(data + masksAt + 12));
  }

  std::vector<uint32_t> palette;
  if (bitCount <= 8) {
    if (bitCount != 1 && bitCount != 4 && bitCount != 8) return fail("bad bit count");
    const size_t entrySize = core ? 3 : 4;
    size_t count = paletteCount ? paletteCount : size_t(1) << bitCount;
    count = std::min<size_t>(count, 256);
    const size_t paletteAt = 14 + headerSize + (compression == kBitFields && !core && headerSize == 40 ? 12 : 0);
    if (paletteAt + count * entrySize > size) return fail("truncated palette");
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* e = data + paletteAt + i * entrySize;
      palette.push_back(premultipliedPixel(e[2], e[1], e[0], 255));
    }
  } else if (bitCount != 16 && bitCount != 24 && bitCount != 32) {
    return fail("bad bit count");
  }

  const size_t rowBytes = (size_t(width) * bitCount + 31) / 32 * 4;
  if (pixelOffset > size || rowBytes * size_t(height) > size - pixelOffset) return fail("truncated pixels");
  Image image = Image::create(int(width), int(height));
  if (!image) return fail("out of memory");
  uint8_t* pixels = image.mutableData();
  const size_t stride = size_t(image.stride());
  for (int64_t y = 0; y < height; ++y) {
    const uint8_t* from = data + pixelOffset + size_t(topDown ? y : height - 1 - y) * rowBytes;
    auto* to = reinterpret_cast<uint32_t*>(pixels + size_t(y) * stride);
    for (int64_t x = 0; x < width; ++x) {
      if (bitCount <= 8) {
        const size_t bit = size_t(x) * bitCount;
        const uint32_t index = (from[bit / 8] >> (8 - bitCount - bit % 8)) & ((1u << bitCount) - 1);
        to[x] = index < palette.size() ? palette[index] : 0xFF000000u;
      } else if (bitCount == 24) {
        const uint8_t* p = from + x * 3;
        to[x] = premultipliedPixel(p[2], p[1], p[0], 255);
      } else {
        const uint32_t value = bitCount == 16 ? le16(from + x * 2) : le32(from + x * 4);
        to[x] = premultipliedPixel(red.read(value, 0), green.read(value, 0), blue.read(value, 0),
                                   alpha.read(value, 255));
      }
    }
  }
  image.markDirty();
  return image;
}

}  // namespace quorlane::gfx
