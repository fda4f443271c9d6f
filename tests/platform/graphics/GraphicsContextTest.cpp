// Bitmap and PDF drawing: origin, transforms, clip, alpha and image sampling.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/PdfContext.h"
#include "support/TempDir.h"

namespace quorlane::gfx {
namespace {

// Pixels are packed 0xAARRGGBB. Untouched bitmap pixels read as kClear.
constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kClear = 0;

// EXPECT rather than ASSERT, because gtest's ASSERT macros need a function that returns void.
std::unique_ptr<BitmapContext> bitmap(int width, int height) {
  auto context = BitmapContext::create({double(width), double(height)});
  EXPECT_TRUE(context);
  return context;
}

// translate(10, 0) followed by scale(2, 2) maps x to 10 + 2x. The 2-point square therefore covers
// x from 10 up to 14, so pixel 13 is blue and pixel 14 is clear.
TEST(GraphicsContextTest, OriginIsTopLeftAndTransformsApplyInOrder) {
  auto context = bitmap(20, 10);
  context->fillRect({0, 0, 2, 2}, {1, 0, 0});
  {
    ScopedGraphicsState state(*context);
    context->translate(10, 0);
    context->scale(2, 2);
    context->fillRect({0, 0, 2, 2}, {0, 0, 1});  // pixels 10..13 x 0..3
  }
  // Leaving the ScopedGraphicsState block restored the identity transform, so this square lands in
  // the bottom-right corner.
  context->fillRect({18, 8, 2, 2}, {0, 0, 1});  // the translation ended with the state
  Image image = context->image();
  EXPECT_EQ(image.pixel(0, 0), kRed);
  EXPECT_EQ(image.pixel(0, 9), kClear);
  EXPECT_EQ(image.pixel(13, 3), kBlue);
  EXPECT_EQ(image.pixel(14, 4), kClear);
  EXPECT_EQ(image.pixel(19, 9), kBlue);
}

TEST(GraphicsContextTest, RotationIsClockwise) {
  auto context = bitmap(10, 10);
  // After translate(10, 0) and a quarter turn, user (x, y) lands at device (10 - y, x). The 4 by 2
  // rect therefore covers device x 8..10 and y 0..4.
  context->translate(10, 0);
  context->rotate(std::numbers::pi / 2);  // x now points down, y to the left
  context->fillRect({0, 0, 4, 2}, {1, 0, 0});
  Image image = context->image();
  EXPECT_EQ(image.pixel(9, 0), kRed);
  EXPECT_EQ(image.pixel(8, 3), kRed);
  EXPECT_EQ(image.pixel(0, 0), kClear);
  EXPECT_EQ(image.pixel(9, 5), kClear);
}

// Only the first restore undoes the clip and alpha. The extra restore must be ignored, without
// breaking later drawing.
TEST(GraphicsContextTest, ClipAndAlphaEndWithRestore) {
  auto context = bitmap(10, 10);
  context->save();
  context->clip(Rect{0, 0, 5, 10});
  context->setAlpha(0.5);
  // At alpha 0.5 in the 5-column clip, only columns 0..4 of rows 0..4 get half black; 0.5 of 255
  // rounds to an alpha of 0x80.
  context->fillRect({0, 0, 10, 5}, {0, 0, 0});
  EXPECT_EQ(context->clipBounds(), Rect(0, 0, 5, 10));
  context->restore();
  EXPECT_EQ(context->alpha(), 1.0);
  context->fillRect({0, 5, 10, 5}, {0, 0, 0});
  context->restore();  // unbalanced: ignored, drawing still works
  context->fillRect({9, 0, 1, 1}, {1, 0, 0});
  Image image = context->image();
  EXPECT_EQ(image.pixel(0, 0) >> 24, 0x80u);  // half-transparent black
  EXPECT_EQ(image.pixel(7, 0), kClear) << "outside the clip";
  EXPECT_EQ(image.pixel(7, 7), 0xFF000000);
  EXPECT_EQ(image.pixel(9, 0), kRed);
}

TEST(GraphicsContextTest, PathsFillInsideAndStrokeAlongTheOutline) {
  auto context = bitmap(20, 20);
  // The ellipse fills the 20 by 20 square as a circle, so its corners stay clear. The 1-point line
  // at y 19.5 covers pixel row 19 exactly, drawn over the red.
  context->fillPath(Path().addEllipse({0, 0, 20, 20}), {1, 0, 0});
  context->strokePath(Path().moveTo({0, 19.5}).lineTo({20, 19.5}), {0, 0, 1}, 1);
  Image image = context->image();
  EXPECT_EQ(image.pixel(10, 10), kRed);
  EXPECT_EQ(image.pixel(0, 0), kClear);  // a corner lies outside the circle
  EXPECT_EQ(image.pixel(5, 19), kBlue);
}

// The 2 by 1 checker, stretched to 8 by 4, makes each source pixel four device pixels wide:
// Nearest keeps x 0..3 red and 4..7 blue, while Bilinear blends them at the seam.
TEST(GraphicsContextTest, DrawImageScalesWithTheChosenFilter) {
  Image checker = Image::create(2, 1);
  {
    // The painting context ends with this scope before checker is drawn from.
    auto paint = BitmapContext::forImage(checker);
    paint->fillRect({0, 0, 1, 1}, {1, 0, 0});
    paint->fillRect({1, 0, 1, 1}, {0, 0, 1});
  }
  auto nearest = bitmap(8, 4);
  nearest->drawImage(checker, {0, 0, 8, 4}, ImageFilter::Nearest);
  Image sharp = nearest->image();
  EXPECT_EQ(sharp.pixel(3, 2), kRed);
  EXPECT_EQ(sharp.pixel(4, 2), kBlue);
  EXPECT_EQ(sharp.pixel(7, 3), kBlue) << "edges stay solid";

  auto smooth = bitmap(8, 4);
  smooth->drawImage(checker, {0, 0, 8, 4}, ImageFilter::Bilinear);
  uint32_t middle = smooth->image().pixel(4, 2);
  EXPECT_GT((middle >> 16) & 0xFF, 0u);  // a blend of red and blue
  EXPECT_GT(middle & 0xFF, 0u);

  auto part = bitmap(4, 4);
  // The source rect {1, 0, 1, 1} picks only the blue pixel and stretches it over the whole 4 by 4
  // target.
  part->drawImage(checker, {1, 0, 1, 1}, {0, 0, 4, 4}, ImageFilter::Nearest);
  EXPECT_EQ(part->image().pixel(0, 0), kBlue);
}

TEST(GraphicsContextTest, ScaledBitmapDrawsInPoints) {
  // A scale of 2.0 makes 10 by 5 points into 20 by 10 pixels. The rect at points x 5..10 then
  // fills pixels 10..19, leaving pixel 9 clear.
  auto context = BitmapContext::create({10, 5}, 2.0);
  ASSERT_TRUE(context);
  EXPECT_EQ(context->pixelWidth(), 20);
  EXPECT_EQ(context->pixelHeight(), 10);
  context->fillRect({5, 0, 5, 5}, {1, 0, 0});
  EXPECT_EQ(context->image().pixel(10, 9), kRed);
  EXPECT_EQ(context->image().pixel(9, 9), kClear);
}

TEST(GraphicsContextTest, RefusesImpossibleBitmaps) {
  // Zero or negative sizes, a 1e7 by 1e7 bitmap (1e14 pixels) and a null image must all be refused
  // without producing a context.
  EXPECT_FALSE(BitmapContext::create({0, 10}));
  EXPECT_FALSE(BitmapContext::create({10, -1}));
  EXPECT_FALSE(BitmapContext::create({1e7, 1e7}));
  EXPECT_FALSE(BitmapContext::forImage(Image()));
  EXPECT_TRUE(Image::create(0, 5).isNull());
}

TEST(PdfContextTest, WritesOnePagePerBeginPage) {
  test::TempDir dir;
  auto pdf = PdfContext::create(dir / "out.pdf");
  ASSERT_TRUE(pdf);
  // A second beginPage starts the next page with no separate end call. Its landscape size must
  // appear as that page's MediaBox.
  pdf->beginPage({595, 842});
  pdf->translate(100, 100);
  pdf->fillRect({0, 0, 50, 50}, {1, 0, 0});
  pdf->beginPage({842, 595});
  pdf->fillRect({0, 0, 50, 50}, {0, 0, 1});
  EXPECT_TRUE(pdf->finish());
  EXPECT_EQ(pdf->pageCount(), 2);
  std::string bytes = test::readFile(dir / "out.pdf");
  EXPECT_EQ(bytes.rfind("%PDF-", 0), 0u);
  EXPECT_NE(bytes.find("/MediaBox [ 0 0 842 595 ]"), std::string::npos);
}

TEST(PdfContextTest, FailsWhenTheFileCannotBeWritten) {
  test::TempDir dir;
  // create fails when the parent directory is missing. The in-memory variant keeps its finished
  // document in data(), where one page exceeds 100 bytes.
  EXPECT_FALSE(PdfContext::create(dir / "missing" / "out.pdf"));
  auto memory = PdfContext::createInMemory();
  memory->beginPage({100, 100});
  EXPECT_TRUE(memory->finish());
  EXPECT_GT(memory->data().size(), 100u);
}

}  // namespace
}  // namespace quorlane::gfx
