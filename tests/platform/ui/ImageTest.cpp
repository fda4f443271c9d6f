// Named images from the bundle: SVG at the screen's scale, @2x PNGs,
// placeholders for missing names, and nine-slice drawing that keeps the caps.

#include <gtest/gtest.h>

#include <fstream>

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/PngCodec.h"
#include "platform/ui/Device.h"
#include "platform/ui/Image.h"
#include "platform/ui/Painter.h"
#include "support/CapturingLogSink.h"
#include "support/TempDir.h"

namespace quorlane::ui {
namespace {

class ImageTest : public ::testing::Test {
 protected:
  test::TempDir bundle{"ui-bundle"};
  std::unique_ptr<test::ScopedEnv> env;
  void SetUp() override {
    std::filesystem::create_directories(bundle.path() / "images");
    env = std::make_unique<test::ScopedEnv>("QUORLANE_RESOURCES", bundle.path().string());
    Image::clearCache();
    Device::current().setScreenScale(2);
  }
  void TearDown() override {
    Image::clearCache();
    Device::current().setScreenScale(1);
  }
  // A PNG of `w` x `h` pixels: red frame of `edge` pixels around blue.
  void writePng(const std::string& name, int w, int h, int edge) {
    auto ctx = gfx::BitmapContext::create({double(w), double(h)}, 1);
    ctx->fillRect({0, 0, double(w), double(h)}, gfx::Color{1, 0, 0, 1});
    ctx->fillRect({double(edge), double(edge), double(w - 2 * edge), double(h - 2 * edge)}, gfx::Color{0, 0, 1, 1});
    auto bytes = gfx::PngCodec::encode(ctx->image());
    test::writeFile(bundle.path() / "images" / name, std::string(bytes.begin(), bytes.end()));
  }
};

TEST_F(ImageTest, LoadsSvgAndScaledPngsByName) {
  test::writeFile(bundle.path() / "images" / "icon_ok.svg",
                  "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'>"
                  "<rect width='20' height='10' fill='#00ff00'/></svg>");
  writePng("arrow_down@2x.png", 24, 16, 2);
  auto svg = Image::imageNamed("icon_ok");
  ASSERT_NE(svg, nullptr);
  EXPECT_EQ(svg->size(), (Size{20, 10}));
  EXPECT_EQ(svg->pixels().width(), 40);  // drawn at the screen's scale
  EXPECT_FALSE(svg->isPlaceholder());
  auto png = Image::imageNamed("arrow_down");
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(png->size(), (Size{12, 8}));
  EXPECT_EQ(Image::imageNamed("icon_ok"), svg);  // cached
}

TEST_F(ImageTest, MissingNamesGiveAPlaceholderOfTheManifestSize) {
  auto log = test::CapturingLogSink::install();
  test::writeFile(bundle.path() / "images" / "manifest.json", R"({"titlebar_logo": [120, 30]})");
  auto logo = Image::imageNamed("titlebar_logo");
  ASSERT_NE(logo, nullptr);
  EXPECT_TRUE(logo->isPlaceholder());
  EXPECT_EQ(logo->size(), (Size{120, 30}));
  EXPECT_EQ(Image::imageNamed("nothing_here")->size(), (Size{24, 24}));
  EXPECT_TRUE(log->contains("\"titlebar_logo\" is missing"));
  // A damaged file is no image either.
  test::writeFile(bundle.path() / "images" / "broken.png", "not a png");
  EXPECT_EQ(Image::imageWithContentsOfFile(bundle.path() / "images" / "broken.png"), nullptr);
}

TEST_F(ImageTest, NineSliceKeepsTheCapsAtNaturalSize) {
  writePng("cell_bg.png", 12, 12, 4);
  auto sliced = Image::imageNamed("cell_bg")->resizableImageWithCapInsets({4, 4, 4, 4});
  auto ctx = gfx::BitmapContext::create({60, 30}, 1);
  Painter painter(*ctx);
  painter.drawImage(*sliced, {0, 0, 60, 30});
  gfx::Image out = ctx->image();
  auto red = [&](int x, int y) { return (out.pixel(x, y) & 0x00FF0000) > 0x00800000; };
  EXPECT_TRUE(red(1, 15));    // left cap
  EXPECT_TRUE(red(58, 15));   // right cap
  EXPECT_FALSE(red(6, 15));   // centre just past the cap
  EXPECT_FALSE(red(30, 15));  // stretched centre
  EXPECT_TRUE(red(30, 1));    // top edge stretched along
}

}  // namespace
}  // namespace quorlane::ui
