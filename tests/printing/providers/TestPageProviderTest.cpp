// The test page's centring margin and scaling, and what every provider reports.

#include <gtest/gtest.h>

#include "platform/foundation/Paths.h"
#include "platform/ui/Image.h"
#include "printing/providers/PDFPageProvider.h"
#include "printing/providers/PhotoPageProvider.h"
#include "printing/providers/TestPageProvider.h"
#include "printing/providers/TextPageProvider.h"
#include "printing/providers/WebPageProvider.h"
#include "ProviderTestSupport.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

TEST(TestPageProviderTest, MarginCentresTheImageOnTheShorterLeftoverSide) {
  // 300 dpi, the density the margin arithmetic below assumes.
  test::SelectedPrinter selected(300);
  TestPageProvider provider;
  gfx::Image image = TestPageProvider::pageImage();
  // The bundled test page image is 1800 x 1200.
  ASSERT_EQ(image.size(), gfx::Size(1800, 1200));
  // A4 at 300 dpi: 680 px left over across, so 340 px a side = 287 tenths of a millimetre.
  EXPECT_EQ(provider.marginForPageSize({2480, 3508}), 287);
  // A 1000-wide page leaves no room beside the 1800-wide image, so the margin is 0.
  EXPECT_EQ(provider.marginForPageSize({1000, 3508}), 0) << "page narrower than the image";
  ScopedGlobals noPrinter;
  // Once the globals have no current printer, the margin is 0 as well.
  EXPECT_EQ(provider.marginForPageSize({2480, 3508}), 0);
}

TEST(TestPageProviderTest, ImageIsScaledToThePrintableWidth) {
  test::SelectedPrinter selected(300);
  TestPageProvider provider;
  // Worked: the 900-wide printable area halves the 1800 x 1200 image to 900 x 600, placed at the
  // rectangle's corner, so the image spans (100, 100) to (1000, 700).
  std::vector<gfx::Image> pages = test::renderAll(provider, {1000, 1000}, {100, 100, 900, 800});
  ASSERT_EQ(pages.size(), 1u);
  // The image has a white edge of 9 of its pixels (about 5 on this page)
  // around its frame; it covers (100, 100) to (1000, 700).
  gfx::Rect ink = test::inkBounds(pages[0]);
  // A 9-pixel edge halved is 4.5 px, which puts the ink inside the image's box; the 1.5 tolerance
  // absorbs rounding at the scaled edges.
  EXPECT_NEAR(ink.x(), 104.5, 1.5);
  EXPECT_NEAR(ink.y(), 104.5, 1.5);
  EXPECT_NEAR(ink.maxX(), 995.5, 1.5);
  EXPECT_NEAR(ink.maxY(), 695.5, 1.5);
  // Only page 1 exists; pages 0 and 2 draw nothing.
  for (int64_t outside : {0, 2}) {
    EXPECT_EQ(test::inkBounds(test::renderPage(provider, outside, {1000, 1000}, {100, 100, 900, 800})), gfx::Rect())
        << "page " << outside;
  }
}

TEST(TestPageProviderTest, MissingImageGivesNoMarginAndABlankPage) {
  test::SelectedPrinter selected(300);
  test::TempDir empty;
  // The resources variable now points at an empty directory, so the page image cannot be found.
  test::ScopedEnv resources("QUORLANE_RESOURCES", empty.path().string());
  TestPageProvider provider;
  EXPECT_EQ(provider.marginForPageSize({2480, 3508}), 0);
  // The pass still has one page, which stays white.
  EXPECT_EQ(test::inkBounds(test::renderAll(provider, {100, 100}, {0, 0, 100, 100})[0]), gfx::Rect());
}

TEST(PageProviderTest, EachProviderDescribesItsContent) {
  test::SelectedPrinter selected(300);
  // Margin 150 on the selected profile.
  selected.profile->setMargin(150);
  PhotoPageProvider photos;
  TextPageProvider text;
  PDFPageProvider pdf(Paths::temp() / "x.pdf");
  // The provider is made only for its descriptions; with the flag cleared, its destruction leaves
  // x.pdf alone.
  pdf.setDeleteFileOnClose(false);
  TestPageProvider testPage;
  WebPageProvider web;
  struct Case {
    PageProvider& provider;
    const char* icon;
    const char* type;
    const char* typeWithSubType;
    int32_t section;
    int32_t margin;
  };
  const Case cases[] = {
      {photos, "print_source_icon_gallery", "images", "images/url_requeset", 1, 150},
      {text, "print_source_icon_txt", "text", "text/url_requeset", 2, 150},
      {pdf, "print_source_icon_pdf", "pdf", "pdf", 0, 150},
      {testPage, "print_source_icon", "test-page", "test-page", 0, -1},
      {web, "print_source_icon_web", "html", "html/url_requeset", 3, 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.icon);
    EXPECT_EQ(c.provider.icon(), c.icon);
    EXPECT_FALSE(ui::Image::imageNamed(c.icon)->isPlaceholder());
    EXPECT_EQ(c.provider.extraSection(), c.section);
    // The test page's type and margin are skipped here; the tests above cover its margin.
    if (&c.provider != &testPage) {
      EXPECT_EQ(c.provider.contentType(), c.type);
      EXPECT_EQ(c.provider.marginForPageSize({2480, 3508}), c.margin);
    }
    // The subtype is appended as type/subtype for images, text and html, while pdf and the test
    // page keep their plain type.
    c.provider.setContentSubType("url_requeset");
    EXPECT_EQ(c.provider.contentType(), c.typeWithSubType);
  }
  // The test page has a subtype of its own.
  EXPECT_EQ(TestPageProvider().contentSubType(), "test_page");
  EXPECT_EQ(pdf.pdfURL(), Paths::temp() / "x.pdf");
  // pdfURL is empty for any provider that is not a PDF.
  EXPECT_FALSE(photos.pdfURL());
  ScopedGlobals noPrinter;
  // Without a current printer, the profile's 150 margin no longer applies, and the margin is 0.
  EXPECT_EQ(photos.marginForPageSize({100, 100}), 0);
}

}  // namespace
}  // namespace quorlane
