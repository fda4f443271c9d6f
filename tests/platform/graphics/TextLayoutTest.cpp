// Text measurement with the pinned fonts, wrapping, alignment and drawing.

#include <gtest/gtest.h>

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/TextLayout.h"

namespace quorlane::gfx {
namespace {

// Leftmost and rightmost columns holding ink, or {-1, -1}.
std::pair<int, int> inkColumns(const Image& image) {
  int left = -1, right = -1;
  for (int x = 0; x < image.width(); ++x)
    for (int y = 0; y < image.height(); ++y)
      if (image.pixel(x, y) >> 24) {
        if (left < 0) left = x;
        right = x;
        break;
      }
  return {left, right};
}

TEST(TextLayoutTest, SizesComeFromThePinnedFonts) {
  // DejaVu Sans 20: these figures hold on every machine; a local font or
  // hinting would change them.
  TextLayout layout("Hello, world", Font::system(20));
  EXPECT_NEAR(layout.size().width, 118.48, 0.01);
  EXPECT_NEAR(layout.size().height, 23.28, 0.01);
  EXPECT_NEAR(Font::system(20).lineHeight(), layout.size().height, 0.01);
  EXPECT_GT(TextLayout::measure("Hello, world", Font::boldSystem(20)).width, layout.size().width);
  // Unscaled metrics: twice the size is twice the width.
  EXPECT_NEAR(TextLayout::measure("Hello, world", Font::system(40)).width, 2 * layout.size().width, 0.05);
  EXPECT_EQ(TextLayout::measure("iii", Font::monospaced(10)).width, TextLayout::measure("WWW", Font::monospaced(10)).width);
}

TEST(TextLayoutTest, WrapsBetweenWordsAtTheWidth) {
  TextLayout layout("one two three four five six", Font::system(10));
  EXPECT_EQ(layout.lineCount(), 1);
  layout.setWidth(60);
  EXPECT_GT(layout.lineCount(), 2);
  EXPECT_LE(layout.size().width, 60);
  std::vector<TextLine> lines = layout.lines();
  ASSERT_EQ(int(lines.size()), layout.lineCount());
  std::string rebuilt;
  for (const TextLine& line : lines) {
    std::string part = layout.text().substr(line.start, line.length);
    EXPECT_NE(part.front(), ' ') << "lines start at a word";
    rebuilt += part;
  }
  EXPECT_EQ(rebuilt, layout.text()) << "the lines cover the text in order";
  EXPECT_DOUBLE_EQ(lines[1].top, lines[0].top + lines[0].height);
  EXPECT_GT(lines[0].baseline, 0);

  TextLayout longWord("Supercalifragilistic", Font::system(10));
  longWord.setWidth(30);
  EXPECT_GT(longWord.lineCount(), 1) << "a word wider than the line is broken";
}

TEST(TextLayoutTest, TruncationAndLineLimits) {
  TextLayout layout("one two three four five six", Font::system(10));
  layout.setWidth(60);
  layout.setLineBreakMode(LineBreakMode::TruncateTail);
  EXPECT_EQ(layout.lineCount(), 1);
  EXPECT_LE(layout.size().width, 60);
  layout.setLineBreakMode(LineBreakMode::WordWrap);
  layout.setMaxLines(2);
  EXPECT_EQ(layout.lineCount(), 2);
  layout.setLineBreakMode(LineBreakMode::Clip);
  EXPECT_EQ(layout.lineCount(), 1);
  EXPECT_GT(layout.size().width, 60);
}

TEST(TextLayoutTest, DrawsAlignedInk) {
  auto draw = [](TextAlignment alignment) {
    TextLayout layout("Im", Font::system(20));
    layout.setWidth(200);
    layout.setAlignment(alignment);
    auto context = BitmapContext::create({200, 30});
    context->drawText(layout, {0, 0}, {0, 0, 0});
    return inkColumns(context->image());
  };
  auto left = draw(TextAlignment::Left), center = draw(TextAlignment::Center), right = draw(TextAlignment::Right);
  ASSERT_GE(left.first, 0);
  EXPECT_LT(left.first, 10);
  EXPECT_NEAR((center.first + center.second) / 2.0, 100, 3);
  EXPECT_GT(right.second, 190);
}

}  // namespace
}  // namespace quorlane::gfx
