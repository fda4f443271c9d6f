// Decoding every supported format, JPEG orientation, encoding round trips and
// damaged input.

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdlib>

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PngCodec.h"
#include "support/TempDir.h"
#include "support/TestDocuments.h"

namespace quorlane::gfx {
namespace {

enum Tint { kRed, kGreen, kBlue, kOther };

// Loose thresholds let lossy JPEG colours still classify; anything mixed or dark returns kOther.
Tint tint(uint32_t p) {
  const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  if (r > 200 && g < 60 && b < 60) return kRed;
  if (g > 200 && r < 60 && b < 60) return kGreen;
  if (b > 200 && r < 60 && g < 60) return kBlue;
  return kOther;
}

// 32 x 16 stored pixels: top-left quarter red, top-right green, bottom half blue.
Image quadrants() {
  // Fills a 32 by 16 bitmap with distinct solid quadrants, so any flip or quarter turn is visible
  // from the four corners alone.
  auto context = BitmapContext::create({32, 16});
  context->fillRect({0, 0, 16, 8}, {1, 0, 0});
  context->fillRect({16, 0, 16, 8}, {0, 1, 0});
  context->fillRect({0, 8, 32, 8}, {0, 0, 1});
  return context->image();
}

// A JPEG of the quadrants whose EXIF block records `orientation`.
std::vector<uint8_t> jpegWithOrientation(int orientation, bool bigEndian) {
  // bigEndian selects the byte order of the EXIF block, traced as MM (big) or II (little).
  return test::jpegWithOrientation(quadrants(), orientation, bigEndian);
}

// For every EXIF orientation in both byte orders, the decoder must return upright pixels and
// report Up. Orientations 5 to 8 turn the 32 by 16 picture into 16 by 32; for example, 6 puts the
// blue half on the left and red at the top right.
TEST(ImageCodecTest, JpegAppliesAllEightExifOrientations) {
  struct Case {
    int orientation;
    int width, height;
    Tint topLeft, topRight, bottomLeft, bottomRight;
  };
  const Case cases[] = {
      {1, 32, 16, kRed, kGreen, kBlue, kBlue},   {2, 32, 16, kGreen, kRed, kBlue, kBlue},
      {3, 32, 16, kBlue, kBlue, kGreen, kRed},   {4, 32, 16, kBlue, kBlue, kRed, kGreen},
      {5, 16, 32, kRed, kBlue, kGreen, kBlue},   {6, 16, 32, kBlue, kRed, kBlue, kGreen},
      {7, 16, 32, kBlue, kGreen, kBlue, kRed},   {8, 16, 32, kGreen, kBlue, kRed, kBlue},
  };
  for (const Case& c : cases) {
    for (bool bigEndian : {false, true}) {
      SCOPED_TRACE(testing::Message() << "orientation " << c.orientation << (bigEndian ? " MM" : " II"));
      std::string error;
      Image image = ImageDecoder::decode(jpegWithOrientation(c.orientation, bigEndian), &error);
      ASSERT_TRUE(image) << error;
      EXPECT_EQ(image.orientation(), ImageOrientation::Up);
      ASSERT_EQ(image.width(), c.width);
      ASSERT_EQ(image.height(), c.height);
      // Samples are taken two pixels in from each corner (r = width - 3, b = height - 3) to stay
      // clear of JPEG blur at the edges; for a 16 by 32 result, r is 13 and b is 29.
      const int r = image.width() - 3, b = image.height() - 3;
      EXPECT_EQ(tint(image.pixel(2, 2)), c.topLeft);
      EXPECT_EQ(tint(image.pixel(r, 2)), c.topRight);
      EXPECT_EQ(tint(image.pixel(2, b)), c.bottomLeft);
      EXPECT_EQ(tint(image.pixel(r, b)), c.bottomRight);
    }
  }
}

TEST(ImageCodecTest, JpegQualityTradesSizeForFidelity) {
  Image source = quadrants();
  std::vector<uint8_t> low = JpegCodec::encode(source, 10), high = JpegCodec::encode(source, 100);
  EXPECT_LT(low.size(), high.size());
  Image decoded = ImageDecoder::decode(high);
  ASSERT_TRUE(decoded);
  // (20, 2) lies in the green top-right quadrant. JPEG has no alpha, so the decoded pixel must be
  // fully opaque.
  EXPECT_EQ(tint(decoded.pixel(20, 2)), kGreen);
  EXPECT_EQ(decoded.pixel(20, 2) >> 24, 0xFFu);
}

// A PNG round trip must reproduce every pixel bit for bit, alpha included. That covers the
// untouched transparent pixels and a half-transparent one stored premultiplied, with both alpha
// and blue at 0x80.
TEST(ImageCodecTest, PngKeepsPixelsAndAlphaExactly) {
  auto context = BitmapContext::create({3, 2});
  context->fillRect({0, 0, 1, 1}, {1, 0, 0});
  context->fillRect({1, 0, 1, 1}, {0, 0, 1, 0.5});
  Image source = context->image();
  Image decoded = ImageDecoder::decode(PngCodec::encode(source));
  ASSERT_TRUE(decoded);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(decoded.pixel(x, y), source.pixel(x, y)) << x << "," << y;
  EXPECT_EQ(decoded.pixel(1, 0), 0x80000080u) << "premultiplied half-transparent blue";
}

TEST(ImageCodecTest, TiffAndGifDecode) {
  test::TempDir dir;
  {
    // Writes a 2 by 2, 8-bit contiguous RGB TIFF through libtiff one scanline at a time: red and
    // green on top, blue and white below.
    TIFF* tiff = TIFFOpen((dir / "a.tif").c_str(), "w");
    ASSERT_TRUE(tiff);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 2);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 2);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    uint8_t top[] = {255, 0, 0, 0, 255, 0}, bottom[] = {0, 0, 255, 255, 255, 255};
    TIFFWriteScanline(tiff, top, 0, 0);
    TIFFWriteScanline(tiff, bottom, 1, 0);
    TIFFClose(tiff);
  }
  Image tiff = ImageDecoder::load(dir / "a.tif");
  ASSERT_TRUE(tiff);
  EXPECT_EQ(tiff.pixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(tiff.pixel(1, 0), 0xFF00FF00u);
  EXPECT_EQ(tiff.pixel(0, 1), 0xFF0000FFu);

  {
    int status = 0;
    GifFileType* gif = EGifOpenFileName((dir / "a.gif").c_str(), false, &status);
    ASSERT_TRUE(gif);
    // The 3 by 1 GIF uses a two-colour map. Its graphics control block makes index 1 transparent,
    // so the row 0, 1, 0 must decode as red, transparent, red.
    GifColorType colors[2] = {{255, 0, 0}, {0, 0, 255}};
    ColorMapObject* map = GifMakeMapObject(2, colors);
    GraphicsControlBlock control{0, false, 0, 1};  // colour 1 is transparent
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    EGifPutScreenDesc(gif, 3, 1, 1, 0, map);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
    EGifPutImageDesc(gif, 0, 0, 3, 1, false, nullptr);
    GifPixelType row[] = {0, 1, 0};
    EGifPutLine(gif, row, 3);
    // EGifCloseFile writes the trailer and releases gif; the colour map is freed separately
    // afterwards.
    EGifCloseFile(gif, &status);
    GifFreeMapObject(map);
  }
  Image gif = ImageDecoder::load(dir / "a.gif");
  ASSERT_TRUE(gif);
  EXPECT_EQ(gif.pixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(gif.pixel(1, 0), 0u) << "the transparent colour";
  EXPECT_EQ(gif.pixel(2, 0), 0xFFFF0000u);
}

// 1500 * 1500 * 4 = 9000000 bytes, which is over 8 MiB (8388608), so the stride must exceed 6000.
TEST(ImageCodecTest, LargeImagesKeepEveryRow) {
  // Images of 8 MiB and more get rows spaced wider than their pixels; a
  // decoder that assumed packed rows would shear them.
  const uint32_t width = 1500, height = 1500;
  test::TempDir dir;
  TIFF* tiff = TIFFOpen((dir / "big.tif").c_str(), "w");
  ASSERT_TRUE(tiff);
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  std::vector<uint8_t> row(width * 3);
  for (uint32_t y = 0; y < height; ++y) {
    // Red is (x + y) mod 256 and green is y mod 256, so a sheared row shows up as wrong values. At
    // (1499, 1499) red is 2998 mod 256 = 0xB6 and green is 1499 mod 256 = 0xDB.
    for (uint32_t x = 0; x < width; ++x) row[x * 3] = uint8_t(x + y), row[x * 3 + 1] = uint8_t(y), row[x * 3 + 2] = 0;
    TIFFWriteScanline(tiff, row.data(), y, 0);
  }
  TIFFClose(tiff);
  Image image = ImageDecoder::load(dir / "big.tif");
  ASSERT_TRUE(image);
  EXPECT_GT(image.stride(), int(width) * 4);
  for (auto [x, y] : {std::pair{0u, 0u}, {1499u, 0u}, {7u, 700u}, {1499u, 1499u}})
    EXPECT_EQ(image.pixel(int(x), int(y)), 0xFF000000u | uint32_t(uint8_t(x + y)) << 16 | uint32_t(uint8_t(y)) << 8)
        << x << "," << y;
  // copy() must keep the wide-stride layout intact down to the last pixel.
  Image copy = image.copy();
  EXPECT_EQ(copy.pixel(1499, 1499), image.pixel(1499, 1499));
}

// Builds a 2-pixel-wide BMP in memory. The 54-byte file and info header is followed by the palette
// and then the pixel bytes. put32 stores each field little-endian. A negative height is stored in
// two's complement, and the colours-used field counts 4-byte palette entries.
std::vector<uint8_t> bmp(int32_t height, uint16_t bits, std::vector<uint8_t> palette, std::vector<uint8_t> pixels) {
  const uint32_t offset = 54 + uint32_t(palette.size());
  std::vector<uint8_t> out(54, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * i));
  };
  out[0] = 'B', out[1] = 'M';
  put32(2, offset + uint32_t(pixels.size()));
  put32(10, offset);
  put32(14, 40);
  put32(18, 2);  // width
  put32(22, uint32_t(height));
  out[26] = 1;
  out[28] = uint8_t(bits);
  put32(46, uint32_t(palette.size() / 4));  // colours used
  out.insert(out.end(), palette.begin(), palette.end());
  out.insert(out.end(), pixels.begin(), pixels.end());
  return out;
}

// Each 24-bit row is stored in BGR order and padded from 6 to 8 bytes. The first stored row (blue,
// green) must therefore decode as the bottom row, under red and white.
TEST(ImageCodecTest, BmpRowsPalettesAndDirection) {
  // 24 bits, bottom-up: the first stored row is the bottom one. Rows pad to 4 bytes.
  Image bottomUp = ImageDecoder::decode(bmp(2, 24, {}, {255, 0, 0, 0, 255, 0, 0, 0,      // blue, green
                                                        0, 0, 255, 255, 255, 255, 0, 0}));  // red, white
  ASSERT_TRUE(bottomUp);
  EXPECT_EQ(bottomUp.pixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(bottomUp.pixel(1, 0), 0xFFFFFFFFu);
  EXPECT_EQ(bottomUp.pixel(0, 1), 0xFF0000FFu);
  // 8-bit palette, top-down (negative height).
  Image paletted = ImageDecoder::decode(bmp(-2, 8, {0, 0, 255, 0, 0, 255, 0, 0}, {1, 0, 0, 0, 0, 1, 0, 0}));
  ASSERT_TRUE(paletted);
  EXPECT_EQ(paletted.pixel(0, 0), 0xFF00FF00u);
  EXPECT_EQ(paletted.pixel(1, 0), 0xFFFF0000u);
  EXPECT_EQ(paletted.pixel(1, 1), 0xFF00FF00u);
}

// Every damaged or unknown input must give a null image together with non-empty error text. The
// inputs include empty data, plain text, JPEG and PNG files cut short, and a GIF signature with
// nothing after it. There is also a BMP missing half its last row (16 pixel bytes cut to 12) and a
// BMP claiming 0x7FFFFFFF rows with no pixel data.
TEST(ImageCodecTest, DamagedOrUnknownInputIsAnErrorNotACrash) {
  std::vector<uint8_t> jpeg = JpegCodec::encode(quadrants(), 90);
  std::vector<uint8_t> png = PngCodec::encode(quadrants());
  std::vector<uint8_t> validBmp = bmp(2, 24, {}, std::vector<uint8_t>(16, 0));
  const std::vector<std::vector<uint8_t>> inputs = {
      {},
      {'h', 'e', 'l', 'l', 'o'},
      std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 20),
      std::vector<uint8_t>(jpeg.begin(), jpeg.end() - 10),  // cut off inside the image data
      std::vector<uint8_t>(png.begin(), png.begin() + 40),
      {'G', 'I', 'F', '8', '9', 'a', 1},
      {'I', 'I', 42, 0, 0xFF, 0xFF, 0xFF, 0x7F},
      std::vector<uint8_t>(validBmp.begin(), validBmp.end() - 4),
      bmp(0x7FFFFFFF, 24, {}, {}),
  };
  for (size_t i = 0; i < inputs.size(); ++i) {
    std::string error;
    EXPECT_FALSE(ImageDecoder::decode(inputs[i], &error)) << "input " << i;
    EXPECT_FALSE(error.empty()) << "input " << i;
  }
  std::string error;
  // A missing file must fail through the same error channel, with text that contains "Cannot
  // read".
  EXPECT_FALSE(ImageDecoder::load("/nonexistent/photo.jpg", &error));
  EXPECT_NE(error.find("Cannot read"), std::string::npos);
}

}  // namespace
}  // namespace quorlane::gfx
