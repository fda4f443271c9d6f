/*
 * Turns one image into a 1-bit raster and writes it out as several printer command streams. The
 * constructor only fixes the target size. On the first stream request, makeRaster draws the image
 * on white, reduces it to tones, optionally dithers it and packs the bits, once for all streams.
 * Each getter builds through cached, which stores the result under a key made from the stream kind
 * and options; a failed build is stored too. lines lays out the rows for both Star raster formats,
 * which differ only in the line head and the blank-line feed.
 */
#include "platform/kits/star/StarBitmap.h"

#include <algorithm>

#include "platform/graphics/BitmapContext.h"
#include "platform/kits/star/StarRasterCompression.h"

namespace quorlane::star {

namespace {
// Base keys for streams_: a compressed variant adds 1, and the mini stream uses kMini * 4 plus its
// two flags (20 to 23), so no two variants share a key.
enum StreamKey { kRaster = 0, kGraphics = 2, kImpact = 4, kMini = 5 };

constexpr int32_t kImpactColumns = 199;
constexpr int32_t kMiniBandRows = 24;

void append(StarBitmap::Bytes& out, std::initializer_list<uint8_t> bytes) { out.insert(out.end(), bytes); }
void appendLow16(StarBitmap::Bytes& out, int32_t value) {
  append(out, {uint8_t(value & 0xFF), uint8_t((value >> 8) & 0xFF)});
}

// Raster-mode feed of `k` empty lines: ESC * r Y nnn NUL, at most 1000 a time.
void rasterFeed(StarBitmap::Bytes& out, int32_t k) {
  // k is sent in chunks of at most 1000 lines as three ASCII digits, or "1000": 1234 becomes a
  // 1000 feed and then '2', '3', '4'.
  for (; k > 999; k -= 1000) append(out, {0x1B, 0x2A, 0x72, 0x59, '1', '0', '0', '0', 0x00});
  if (k > 0) {
    append(out, {0x1B, 0x2A, 0x72, 0x59, uint8_t('0' + k / 100), uint8_t('0' + k / 10 % 10), uint8_t('0' + k % 10),
                 0x00});
  }
}

// Line-mode feed of `k` empty lines: ESC I n, at most 255 a time.
void graphicsFeed(StarBitmap::Bytes& out, int32_t k) {
  // 300 lines become ESC I 255 followed by ESC I 45.
  for (; k > 254; k -= 255) append(out, {0x1B, 0x49, 0xFF});
  if (k > 0) append(out, {0x1B, 0x49, uint8_t(k)});
}
}  // namespace

StarBitmap::StarBitmap(const gfx::Image& image, int32_t maxWidth, bool dithering) : dithering_(dithering) {
  // A null image or a width of zero or less leaves the size at 0, so every stream fails.
  if (image.isNull() || maxWidth <= 0) return;
  image_ = image.upright();
  width_ = image_.width();
  height_ = image_.height();
  if (width_ > maxWidth) {
    // 64-bit math keeps the product from overflowing; 800 by 600 with maxWidth 576 becomes 576 by
    // 432, with the height rounded down.
    height_ = int32_t(int64_t(maxWidth) * height_ / width_);
    width_ = maxWidth;
  }
}

template <typename Build>
std::optional<StarBitmap::Bytes> StarBitmap::cached(int key, Build build) {
  auto found = streams_.find(key);
  // A stored empty result is returned as well, so a failed build is not tried again.
  if (found != streams_.end()) return found->second;
  std::optional<Bytes> made;
  if (makeRaster()) made = build();
  streams_[key] = made;
  return made;
}

bool StarBitmap::makeRaster() {
  // The raster is drawn at most once; later calls only report whether that attempt produced bits.
  if (rasterTried_) return !bits_.empty();
  rasterTried_ = true;
  if (width_ <= 0 || height_ <= 0) return false;
  auto context = gfx::BitmapContext::create({double(width_), double(height_)});
  if (!context) return false;
  // Composited onto white paper, so transparent parts print no dots.
  context->fillRect({0, 0, double(width_), double(height_)}, gfx::Color::white());
  context->drawImage(image_, {0, 0, double(width_), double(height_)});
  gfx::Image pixels = context->image();

  std::vector<int32_t> tone(size_t(width_) * size_t(height_));
  for (int32_t y = 0; y < height_; ++y) {
    for (int32_t x = 0; x < width_; ++x) {
      const uint32_t p = pixels.pixel(x, y);
      // The tone is the plain average of the three colour bytes, from 0 (black) to 255 (white).
      tone[size_t(y) * width_ + x] = int32_t(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3;
    }
  }
  if (dithering_) {
    // Serpentine error diffusion on a brightened tone; each pixel becomes
    // pure black or white.
    std::vector<int32_t> acc(tone.size(), 0);
    for (int32_t y = 0; y < height_; ++y) {
      const bool forward = y % 2 == 0;
      const int32_t step = forward ? 1 : -1;
      for (int32_t i = 0; i < width_; ++i) {
        const int32_t x = forward ? i : width_ - 1 - i;
        const size_t at = size_t(y) * width_ + x;
        // Tones are raised by half before dithering: 100 becomes 150, and anything from 170 up is
        // pure white.
        const int32_t t = std::min(tone[at] * 3 / 2, 255);
        // a is the darkness owed at this pixel, its own 255 - t plus what neighbours passed on.
        // Below 255 the pixel stays white and keeps the whole amount as error; otherwise it prints
        // black and pays off 255.
        int32_t a = acc[at] + (255 - t);
        if (a < 255) {
          tone[at] = 255;
        } else {
          tone[at] = 0;
          a -= 255;
        }
        acc[at] = a;
        // The error left over is split into sixteenths: 7 go ahead on the row, 5, 3 and 1 to the
        // next row, mirrored on odd rows because the scan runs backwards there.
        const int32_t s = a / 16;
        auto spread = [&](int32_t nx, int32_t ny, int32_t weight) {
          if (nx < 0 || nx >= width_ || ny >= height_) return;
          acc[size_t(ny) * width_ + nx] += weight * s;
        };
        spread(x + step, y, 7);
        if (y + 1 < height_) {
          spread(x, y + 1, 5);
          spread(x - step, y + 1, 3);
          spread(x + step, y + 1, 1);
        }
      }
    }
  }
  bits_.assign(size_t(bytesPerLine()) * size_t(height_), 0);
  for (int32_t y = 0; y < height_; ++y) {
    for (int32_t x = 0; x < width_; ++x) {
      // Dithered tones are 0 or 255; otherwise any tone below 127 prints a dot. A 10-pixel row
      // takes 2 bytes, and x = 9 sets bit 0x40 of byte 1.
      if (tone[size_t(y) * width_ + x] < 127) {
        bits_[size_t(y) * bytesPerLine() + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
      }
    }
  }
  return true;
}

bool StarBitmap::dot(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
  // Anything outside the image reads as white, which pads a partial last band.
  return (line(y)[x / 8] & (0x80 >> (x % 8))) != 0;
}

template <typename Head, typename Feed>
StarBitmap::Bytes StarBitmap::lines(bool compress, Head head, Feed feed) const {
  Bytes out;
  int32_t empty = 0;
  for (int32_t y = 0; y < height_; ++y) {
    int32_t n = bytesPerLine();
    if (compress) {
      // Trailing empty bytes are dropped; empty lines become one feed.
      while (n > 0 && line(y)[n - 1] == 0) --n;
      // Three blank rows before a printed row become one feed of 3, written just before that row;
      // a last run of blank rows is flushed after the loop. Without compress the count stays 0,
      // and a feed of 0 writes nothing.
      if (n == 0) {
        ++empty;
        continue;
      }
      feed(out, empty);
      empty = 0;
    }
    head(out, n);
    out.insert(out.end(), line(y), line(y) + n);
  }
  feed(out, empty);
  return out;
}

std::optional<StarBitmap::Bytes> StarBitmap::getImageDataForPrinting(bool compress) {
  return cached(kRaster + (compress ? 1 : 0), [&] {
    return lines(
        compress,
        [](Bytes& out, int32_t n) {
          out.push_back('b');
          appendLow16(out, n);
        },
        rasterFeed);
  });
}

std::optional<StarBitmap::Bytes> StarBitmap::getGraphicsDataForPrinting(bool compress) {
  return cached(kGraphics + (compress ? 1 : 0), [&] {
    Bytes out = lines(
        compress,
        [](Bytes& out, int32_t n) {
          append(out, {0x1B, 0x1D, 0x53, 0x01});
          appendLow16(out, n);
          append(out, {0x01, 0x00, 0x00});
        },
        graphicsFeed);
    append(out, {0x1B, 0x64, 0x02});
    return out;
  });
}

std::optional<StarBitmap::Bytes> StarBitmap::getImageImpactPrinterForPrinting() {
  return cached(kImpact, [&] {
    Bytes out = {0x1B, 0x1E, 0x43, 0x30};
    // Each band has at most 199 columns; anything wider is dropped at the right.
    const int32_t columns = std::min(width_, kImpactColumns);
    // The image goes out in bands of 8 rows. Each column byte holds the rows top to bottom from
    // bit 7 down, and each band ends with the same fixed feed.
    for (int32_t top = 0; top < height_; top += 8) {
      append(out, {0x1B, 0x4B, uint8_t(columns), 0x00});
      for (int32_t x = 0; x < columns; ++x) {
        uint8_t byte = 0;
        for (int32_t row = 0; row < 8; ++row) {
          if (dot(x, top + row)) byte |= uint8_t(0x80 >> row);
        }
        out.push_back(byte);
      }
      append(out, {0x1B, 0x49, 0x10});
    }
    return out;
  });
}

std::optional<StarBitmap::Bytes> StarBitmap::getImageMiniDataForPrinting(bool compress, bool pageModeEnable) {
  const int key = kMini * 4 + (compress ? 1 : 0) + (pageModeEnable ? 2 : 0);
  // The band command carries the line length in one byte.
  if (bytesPerLine() > 255) return std::nullopt;
  return cached(key, [&] {
    const int32_t L = bytesPerLine();
    Bytes out;
    if (pageModeEnable) {
      append(out, {0x1B, 0x40, 0x1B, 0x4C, 0x1B, 0x57, 0x00, 0x00, 0x00, 0x00});
      // In page mode the header gives the area as the width in dots, rounded up to whole bytes,
      // and the height in rows, each in two bytes with the low byte first.
      appendLow16(out, L * 8);
      appendLow16(out, height_);
    } else {
      append(out, {0x1B, 0x40});
    }
    Bytes block(size_t(L) * kMiniBandRows);
    for (int32_t top = 0; top < height_; top += kMiniBandRows) {
      // The band is cleared so rows past the end of the image print white.
      std::fill(block.begin(), block.end(), 0);
      for (int32_t row = 0; row < kMiniBandRows && top + row < height_; ++row) {
        std::copy(line(top + row), line(top + row) + L, block.begin() + ptrdiff_t(row) * L);
      }
      // When compression gives nothing, the band is sent raw, framed by its line length and row
      // count.
      auto packed = compress ? StarRasterCompression::compress(L, kMiniBandRows, block, "Portable;ESCPOS")
                             : std::nullopt;
      if (packed) {
        out.insert(out.end(), packed->begin(), packed->end());
      } else {
        append(out, {0x1B, 0x58, 0x34, uint8_t(L), 0x18});
        out.insert(out.end(), block.begin(), block.end());
        append(out, {0x1B, 0x58, 0x32, 0x18});
      }
    }
    out.push_back(0x0C);
    return out;
  });
}

}  // namespace quorlane::star
