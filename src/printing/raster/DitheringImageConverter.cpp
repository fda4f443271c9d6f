#include "printing/raster/DitheringImageConverter.h"

#include <algorithm>
#include <memory>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/foundation/Log.h"
#include "printing/raster/Vectorise.h"

namespace quorlane {
namespace {

inline int saturate(int value) { return std::min(std::max(value, 0), 255); }

// The grey plane: one byte per pixel, with kPad bytes of slack either side of
// every row so that the strips below may read and write a little past the
// row ends.
struct Plane {
  static constexpr int kPad = 64;

  uint8_t* data;
  size_t pitch;
  int width, height;

  uint8_t* row(int y) const { return data + size_t(y) * pitch; }
  uint8_t& at(int x, int y) const { return row(y)[x]; }
};

// ---------------------------------------------------------------------------
// The page over white paper as one brightened grey byte per pixel.
// Premultiplied pixels over opaque white: each colour gains what the alpha
// leaves uncovered (clamped, as compositing does for a colour above its
// alpha). The sum is single precision in this order, with nothing fused, so
// every build computes the same bytes.

QUORLANE_ALWAYS_INLINE void greyRowBody(const uint32_t* __restrict in, int count, uint8_t* __restrict out) {
  for (int x = 0; x < count; ++x) {
    const uint32_t p = in[x];
    const uint32_t paper = 255 - (p >> 24);
    const uint32_t r = std::min(((p >> 16) & 0xFF) + paper, 255u), g = std::min(((p >> 8) & 0xFF) + paper, 255u),
                   b = std::min((p & 0xFF) + paper, 255u);
    out[x] = uint8_t(std::min((0.59f * float(g) + 0.30f * float(r) + 0.11f * float(b)) * 1.25f, 255.0f));
  }
}

// An opaque black or white pixel per grey byte; the last rows may keep grey.
QUORLANE_ALWAYS_INLINE void pixelRowBody(const uint8_t* __restrict in, int count, uint32_t* __restrict out) {
  for (int x = 0; x < count; ++x) {
    const uint32_t v = in[x];
    out[x] = 0xFF000000u | v << 16 | v << 8 | v;
  }
}

struct RowFunctions {
  void (*grey)(const uint32_t*, int, uint8_t*);
  void (*pixels)(const uint8_t*, int, uint32_t*);
};

QUORLANE_VECTORISE void greyRowPortable(const uint32_t* in, int count, uint8_t* out) { greyRowBody(in, count, out); }
QUORLANE_VECTORISE void pixelRowPortable(const uint8_t* in, int count, uint32_t* out) { pixelRowBody(in, count, out); }
#if QUORLANE_HAS_AVX2_BUILD
QUORLANE_AVX2 QUORLANE_VECTORISE void greyRowAvx2(const uint32_t* in, int count, uint8_t* out) {
  greyRowBody(in, count, out);
}
QUORLANE_AVX2 QUORLANE_VECTORISE void pixelRowAvx2(const uint8_t* in, int count, uint32_t* out) {
  pixelRowBody(in, count, out);
}
#endif

const RowFunctions& rowFunctions() {
  static const RowFunctions functions = [] {
#if QUORLANE_HAS_AVX2_BUILD
    if (hasAvx2()) return RowFunctions{greyRowAvx2, pixelRowAvx2};
#endif
    return RowFunctions{greyRowPortable, pixelRowPortable};
  }();
  return functions;
}

// ---------------------------------------------------------------------------
// Atkinson diffusion, one row at a time in scan order. Each share is added
// and clamped on its own, so every pixel sees the same sequence of sums
// whichever path handles it.
class RowDiffusion {
 public:
  explicit RowDiffusion(const Plane& plane) : plane_(plane) {}

  void run(int y) {
    const int width = plane_.width;
    if (y + 2 >= plane_.height || width < 4) {
      for (int x = 0; x < width; ++x) pixelAtEdge(x, y);
      return;
    }
    pixelAtEdge(0, y);
    interior(y);
    pixelAtEdge(width - 2, y);
    pixelAtEdge(width - 1, y);
  }

 private:
  static int threshold(int value) { return value >= 128 ? 255 : 0; }

  // Neighbours past the right or bottom edge fall on the edge itself; the
  // lower-left share of a pixel in the first column has no pixel to go to and
  // is dropped.
  void pixelAtEdge(int x, int y) {
    uint8_t& v = plane_.at(x, y);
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
    const int width = plane_.width;
    uint8_t* row = plane_.row(y);
    uint8_t* below = row + plane_.pitch;
    uint8_t* twoBelow = below + plane_.pitch;
    int current = row[1], next = row[2];
    for (int x = 1; x <= width - 3; ++x) {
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
    row[width - 2] = uint8_t(current);
    row[width - 1] = uint8_t(next);
  }

  void share(int x, int y, int amount) {
    uint8_t& v = plane_.at(std::min(x, plane_.width - 1), std::min(y, plane_.height - 1));
    v = uint8_t(saturate(int(v) + amount));
  }

  const Plane& plane_;
};

#if defined(__SSE2__)
// ---------------------------------------------------------------------------
// Sixteen rows diffused together, one per byte lane, each row three columns
// behind the row above it. A pixel's last share from the row above comes
// from its upper-right neighbour, so with that lag every pixel still receives
// its shares in scan order and the result is the row-at-a-time result to the
// bit; the serial chain from one pixel to the next is a few vector operations
// for sixteen pixels.
//
// Step x handles pixel (x - 3i, y0 + i) in lane i. The strip's pixels are
// turned into that order ("cells") by 16 x 16 byte transposes, diffused, and
// turned back. Shares from the strip's last two rows into the two rows below
// are kept per column and applied afterwards, in the order scan order would.
class StripDiffusion {
 public:
  static constexpr int kLanes = 16;
  static constexpr int kLag = 3;
  // The strip needs the two rows below it and rows wide enough that the lanes
  // at the far ends stay inside the plane's slack.
  static bool fits(const Plane& plane) { return plane.width >= kLanes * 4; }

  explicit StripDiffusion(const Plane& plane)
      : plane_(plane),
        steps_((plane.width + kLag * (kLanes - 1) + 1 + 15) / 16 * 16),
        cells_(new (std::nothrow) Cell[size_t(steps_) + kWindow]),
        lastErrors_(new (std::nothrow) uint16_t[size_t(steps_)]),
        lowerErrors_(new (std::nothrow) int8_t[size_t(plane.width)]),
        lowestErrors_(new (std::nothrow) int8_t[size_t(plane.width) + 2]) {}

  bool valid() const { return cells_ && lastErrors_ && lowerErrors_ && lowestErrors_; }

  // Rows y0 … y0 + 15, which must have two rows below them.
  void run(int y0) {
    load(y0);
    diffuse();
    store(y0);
    passDown(y0);
  }

 private:
  struct Cell {
    __m128i v;
  };
  static constexpr int kWindow = 8;

  // Out[c] byte i = in[i] byte c.
  static QUORLANE_ALWAYS_INLINE void transpose(__m128i* r) {
    __m128i a[16], b[16];
    for (int i = 0; i < 8; ++i) {
      a[i] = _mm_unpacklo_epi8(r[2 * i], r[2 * i + 1]);
      a[i + 8] = _mm_unpackhi_epi8(r[2 * i], r[2 * i + 1]);
    }
    for (int i = 0; i < 8; ++i) {
      b[i] = _mm_unpacklo_epi16(a[2 * i], a[2 * i + 1]);
      b[i + 8] = _mm_unpackhi_epi16(a[2 * i], a[2 * i + 1]);
    }
    for (int i = 0; i < 8; ++i) {
      a[i] = _mm_unpacklo_epi32(b[2 * i], b[2 * i + 1]);
      a[i + 8] = _mm_unpackhi_epi32(b[2 * i], b[2 * i + 1]);
    }
    for (int i = 0; i < 8; ++i) {
      b[i] = _mm_unpacklo_epi64(a[2 * i], a[2 * i + 1]);
      b[i + 8] = _mm_unpackhi_epi64(a[2 * i], a[2 * i + 1]);
    }
    // The unpacking leaves column c in register bit-reversed(c).
    static constexpr int kColumn[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
    for (int i = 0; i < 16; ++i) r[kColumn[i]] = b[i];
  }

  uint8_t* lanePixel(int step, int lane, int y0) const { return plane_.row(y0 + lane) + (step - kLag * lane); }

  // Cells hold grey values less 128 as signed bytes, so that one signed
  // saturating add clamps a share to 0 … 255.
  void load(int y0) {
    const __m128i flip = _mm_set1_epi8(-128);
    for (int x = 0; x < steps_; x += 16) {
      __m128i r[16];
      for (int i = 0; i < 16; ++i) r[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanePixel(x, i, y0)));
      transpose(r);
      for (int j = 0; j < 16; ++j) cells_[size_t(x + j)].v = _mm_xor_si128(r[j], flip);
    }
    for (int j = 0; j < kWindow; ++j) cells_[size_t(steps_ + j)].v = flip;
  }

  // Cells hold the finished black and white bytes by now; lanes outside the
  // rows write into the rows' slack.
  void store(int y0) {
    for (int x = 0; x < steps_; x += 16) {
      __m128i r[16];
      for (int j = 0; j < 16; ++j) r[j] = cells_[size_t(x + j)].v;
      transpose(r);
      for (int i = 0; i < 16; ++i) _mm_storeu_si128(reinterpret_cast<__m128i*>(lanePixel(x, i, y0)), r[i]);
    }
  }

  // One step. With k = (cell >> 3) & 31 the share is k - 16 for a pixel
  // thresholded to black and k - 15 for white: the eighth of the rounding
  // error, truncated toward zero. At the ends of the rows (kEdges) lanes
  // outside the row spread nothing, the second-to-last column's share two to
  // the right lands on the last column, and the last column's lower-right
  // share on the last column of the row below.
  template <bool kEdges>
  QUORLANE_ALWAYS_INLINE void step(int x, __m128i& w0, __m128i& w1, __m128i& w2, __m128i& w3, __m128i& w4,
                                   __m128i& w6) {
    const __m128i white = _mm_cmpgt_epi8(w0, _mm_set1_epi8(-1));
    const __m128i k = _mm_and_si128(_mm_srli_epi16(w0, 3), _mm_set1_epi8(0x1F));
    __m128i d = _mm_sub_epi8(k, _mm_add_epi8(_mm_set1_epi8(16), white));
    __m128i atLast = _mm_setzero_si128(), beforeLast = _mm_setzero_si128();
    if constexpr (kEdges) {
      const __m128i lag = _mm_setr_epi8(0, 3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 36, 39, 42, 45);
      const int fromLast = x - (plane_.width - 1);  // lane i is at the last column when this is 3i
      const __m128i started = _mm_set1_epi8(int8_t(std::min(x, 127)));
      const __m128i last = _mm_set1_epi8(int8_t(std::clamp(fromLast, -100, 100)));
      const __m128i outside = _mm_or_si128(_mm_cmpgt_epi8(lag, started), _mm_cmpgt_epi8(last, lag));
      d = _mm_andnot_si128(outside, d);
      atLast = _mm_and_si128(_mm_cmpeq_epi8(lag, last), d);
      beforeLast = _mm_and_si128(_mm_cmpeq_epi8(lag, _mm_set1_epi8(int8_t(std::clamp(fromLast + 1, -100, 100)))), d);
    }
    cells_[size_t(x)].v = white;
    lastErrors_[size_t(x)] = uint16_t(_mm_extract_epi16(d, 7));
    w1 = _mm_adds_epi8(w1, d);
    if constexpr (kEdges) w1 = _mm_adds_epi8(w1, beforeLast);
    // The row below first (its shares come first in scan order), then this row.
    const __m128i below = _mm_slli_si128(d, 1);
    w2 = _mm_adds_epi8(_mm_adds_epi8(w2, below), d);
    w3 = _mm_adds_epi8(w3, below);
    if constexpr (kEdges) w3 = _mm_adds_epi8(w3, _mm_slli_si128(atLast, 1));
    w4 = _mm_adds_epi8(w4, below);
    w6 = _mm_adds_epi8(w6, _mm_slli_si128(d, 2));
  }

  // Steps [from, to) with the cells x … x + 6 in registers.
  template <bool kEdges>
  void steps(int from, int to, __m128i* w) {
    __m128i w0 = w[0], w1 = w[1], w2 = w[2], w3 = w[3], w4 = w[4], w5 = w[5], w6 = w[6];
    for (int x = from; x < to; ++x) {
      step<kEdges>(x, w0, w1, w2, w3, w4, w6);
      w0 = w1;
      w1 = w2;
      w2 = w3;
      w3 = w4;
      w4 = w5;
      w5 = w6;
      w6 = cells_[size_t(x + 7)].v;
    }
    w[0] = w0;
    w[1] = w1;
    w[2] = w2;
    w[3] = w3;
    w[4] = w4;
    w[5] = w5;
    w[6] = w6;
  }

  void diffuse() {
    __m128i w[7];
    for (int j = 0; j < 7; ++j) w[j] = cells_[size_t(j)].v;
    const int width = plane_.width;
    const int allStarted = kLag * (kLanes - 1);     // from here every lane is inside its row
    const int end = width + kLag * (kLanes - 1);    // one past the last lane's last column
    const int firstAtEnd = std::max(allStarted, width - 2);  // the first lane reaches the row's end
    steps<true>(0, allStarted, w);
    steps<false>(allStarted, firstAtEnd, w);
    steps<true>(firstAtEnd, end, w);
  }

  // The shares of the strip's last two rows into the two rows below: row
  // y0 + 16 takes the share of the pixel two above, then those of the three
  // above it from left to right (the last column's own lower-right share
  // falling on it again); row y0 + 17 the share of the pixel two above.
  void passDown(int y0) {
    const int width = plane_.width;
    int8_t* lowest = lowestErrors_.get() + 1;  // lane 15, with a zero either side
    int8_t* lower = lowerErrors_.get();        // lane 14
    for (int c = 0; c < width; ++c) {
      lower[c] = int8_t(lastErrors_[size_t(c + kLag * (kLanes - 2))]);
      lowest[c] = int8_t(lastErrors_[size_t(c + kLag * (kLanes - 1))] >> 8);
    }
    lowest[-1] = 0;
    lowest[width] = 0;
    uint8_t* below = plane_.row(y0 + kLanes);
    uint8_t* twoBelow = plane_.row(y0 + kLanes + 1);
    int c = 0;
    for (; c + 16 <= width; c += 16) {
      const __m128i straight = load(lowest + c);
      __m128i v = toCell(load(below + c));
      v = _mm_adds_epi8(v, load(lower + c));
      v = _mm_adds_epi8(v, load(lowest + c - 1));
      v = _mm_adds_epi8(v, straight);
      v = _mm_adds_epi8(v, load(lowest + c + 1));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(below + c), toCell(v));
      const __m128i t = _mm_adds_epi8(toCell(load(twoBelow + c)), straight);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(twoBelow + c), toCell(t));
    }
    for (; c < width; ++c) {
      int v = below[c];
      for (int share : {lower[c], lowest[c - 1], lowest[c], lowest[c + 1]}) v = saturate(v + share);
      below[c] = uint8_t(v);
      twoBelow[c] = uint8_t(saturate(twoBelow[c] + lowest[c]));
    }
    below[width - 1] = uint8_t(saturate(below[width - 1] + lowest[width - 1]));
  }

  static __m128i load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
  // Between grey bytes and cells, both ways.
  static __m128i toCell(__m128i v) { return _mm_xor_si128(v, _mm_set1_epi8(-128)); }

  const Plane& plane_;
  const int steps_;
  std::unique_ptr<Cell[]> cells_;
  // Per step, the shares of lanes 14 and 15 (low and high byte).
  std::unique_ptr<uint16_t[]> lastErrors_;
  std::unique_ptr<int8_t[]> lowerErrors_, lowestErrors_;
};
#endif

// The whole conversion, a few rows at a time so that the rows stay in the
// cache from the grey pass through the diffusion to the finished pixels:
// strips where the page allows, rows one at a time for the rest.
class Conversion {
 public:
  Conversion(const gfx::Image& page, gfx::Image& result, const Plane& plane)
      : page_(page), result_(result), plane_(plane), functions_(rowFunctions()) {}

  // False when the strip's buffers cannot be allocated.
  bool run() {
    int y = 0;
#if defined(__SSE2__)
    if (StripDiffusion::fits(plane_)) {
      StripDiffusion strip(plane_);
      if (!strip.valid()) return false;
      for (; y + StripDiffusion::kLanes + 2 <= plane_.height; y += StripDiffusion::kLanes) {
        greyUpTo(y + StripDiffusion::kLanes + 2);
        strip.run(y);
        pixelsUpTo(y + StripDiffusion::kLanes);
      }
    }
#endif
    greyUpTo(plane_.height);
    RowDiffusion rows(plane_);
    for (; y < plane_.height; ++y) rows.run(y);
    pixelsUpTo(plane_.height);
    return true;
  }

 private:
  void greyUpTo(int end) {
    for (; grey_ < end; ++grey_) {
      functions_.grey(reinterpret_cast<const uint32_t*>(page_.data() + size_t(grey_) * size_t(page_.stride())),
                      plane_.width, plane_.row(grey_));
    }
  }

  // Rows whose diffusion is over.
  void pixelsUpTo(int end) {
    uint8_t* pixels = result_.mutableData();
    for (; done_ < end; ++done_) {
      functions_.pixels(plane_.row(done_), plane_.width,
                        reinterpret_cast<uint32_t*>(pixels + size_t(done_) * size_t(result_.stride())));
    }
  }

  const gfx::Image& page_;
  gfx::Image& result_;
  const Plane& plane_;
  const RowFunctions& functions_;
  int grey_ = 0, done_ = 0;
};

}  // namespace

gfx::Image DitheringImageConverter::imageByConvertingToBlackAndWhite(const gfx::Image& image) const {
  const gfx::Image upright = image.upright();
  if (!upright) return {};
  const int width = upright.width(), height = upright.height();
  gfx::Image result = gfx::Image::create(width, height);
  if (!result) return {};
  const size_t pitch = size_t(width) + 2 * Plane::kPad;
  // Every pixel byte is written by the grey pass, so the plane starts uninitialised.
  std::unique_ptr<uint8_t[]> storage(new (std::nothrow) uint8_t[pitch * size_t(height)]);
  if (!storage) {
    QLOG_ERROR("Cannot allocate a grey plane of {} x {}", width, height);
    return {};
  }
  const Plane plane{storage.get() + Plane::kPad, pitch, width, height};
  if (!Conversion(upright, result, plane).run()) {
    QLOG_ERROR("Cannot allocate the dithering strips for a width of {}", width);
    return {};
  }
  result.markDirty();
  return result;
}

}  // namespace quorlane
