// Page rasters kept for reuse: handed out again only once nobody holds them.

#include <gtest/gtest.h>

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/ImagePool.h"

namespace quorlane::gfx {
namespace {

TEST(ImagePoolTest, AnImageReturnsOnlyOnceEveryHolderLetGo) {
  ImagePool pool(2);
  Image first = pool.take(40, 30);
  ASSERT_FALSE(first.isNull());
  const uint8_t* pixels = first.data();
  Image copy = first;
  first = Image();
  auto context = BitmapContext::forImage(copy);
  copy = Image();
  EXPECT_NE(pool.take(40, 30).data(), pixels) << "a drawing context still holds it";
  context.reset();
  Image again = pool.take(40, 30);
  EXPECT_EQ(again.data(), pixels);
  EXPECT_NE(pool.take(40, 30).data(), pixels) << "held again";
  EXPECT_NE(pool.take(30, 40).data(), pixels) << "another size";
}

TEST(ImagePoolTest, KeepsNoMoreThanItsCapacity) {
  ImagePool pool(2);
  Image a = pool.take(10, 10), b = pool.take(10, 10), c = pool.take(10, 10);
  EXPECT_FALSE(c.isNull()) << "over capacity an image is still made";
  EXPECT_EQ(pool.size(), 2u);
  // A free image of another size makes room for a new size.
  const uint8_t* kept = b.data();
  a = Image();
  Image wide = pool.take(20, 10);
  EXPECT_EQ(pool.size(), 2u);
  b = Image();
  EXPECT_EQ(pool.take(10, 10).data(), kept);
  pool.clear();
  EXPECT_EQ(pool.size(), 0u);
  EXPECT_FALSE(pool.take(0, 10));
}

}  // namespace
}  // namespace quorlane::gfx
