// A web page printed from snapshots of a real web view, cut into page slices.

#include <gtest/gtest.h>

#include "ProviderTestSupport.h"
#include "printing/providers/WebPageProvider.h"
#include "support/WebEngine.h"

namespace quorlane {
namespace {

// gtest takes ownership of the environment and sets it up before any test runs; the returned
// pointer is held in a namespace-scope constant so that the registration happens during static
// initialisation.
const auto* const engine = ::testing::AddGlobalTestEnvironment(new test::WebEngineEnvironment);

// Opaque colours as 0xAARRGGBB words, the form in which the tests read them back with
// Image::pixel.
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kBlack = 0xFF000000, kWhite = 0xFFFFFFFF;

// Delegate that only records that a load finished; SetUp polls done so that no test snapshots the
// view before its bands are laid out.
class Loaded : public web::WebViewDelegate {
 public:
  void webViewDidFinishLoad(web::WebView&) override { done = true; }
  bool done = false;
};

class WebPageProviderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QUORLANE_REQUIRE_WEB_ENGINE();
    // The 320-unit width sets the fit-to-width scale of the first test, which also checks that the
    // frame is the same after printing.
    view = std::make_shared<web::WebView>(ui::Rect{{0, 0}, {320, 240}});
    ASSERT_TRUE(view->ready()) << view->engineError();
    view->setDelegate(loaded);
    // Four bands of 400, 400, 400 and 200 units: 3.5 pages of 400.
    view->loadHTMLString(
        "<body style='margin:0'>"
        "<div style='height:400px;background:#f00'></div><div style='height:400px;background:#0f0'></div>"
        "<div style='height:400px;background:#00f'></div><div style='height:200px;background:#000'></div></body>",
        "http://pages.test/");
    ASSERT_TRUE(test::spinUntil([&] { return loaded->done; }));
    // A non-zero scroll position lets the first test see that printing puts it back.
    view->evaluateScript("window.scrollTo(0, 30)");
    provider->setWebView(view);
  }

  std::shared_ptr<Loaded> loaded = std::make_shared<Loaded>();
  std::shared_ptr<web::WebView> view;
  std::shared_ptr<WebPageProvider> provider = std::make_shared<WebPageProvider>();
  // A 300 dpi printer for every test; the zoom test changes its profile.
  test::SelectedPrinter printer{300};
};

TEST_F(WebPageProviderTest, SlicesTheDocumentIntoPagesAndPutsTheViewBack) {
  // Fit to width: 320 units over 640 pixels, so a page of 800 pixels holds
  // 400 units of the document.
  const gfx::Size page{640, 800};
  const gfx::Rect rect{0, 0, 640, 800};
  // 1600 units of bands at 400 units a page give 3.5 pages, so four are drawn.
  auto pages = test::renderAll(*provider, page, rect);
  ASSERT_EQ(pages.size(), 4u);
  EXPECT_EQ(pages[0].pixel(320, 400), kRed);
  EXPECT_EQ(pages[1].pixel(320, 400), kGreen);
  // A point 10 pixels above the bottom of page 3 is still blue: the slice for 800 to 1200 units
  // ends exactly where the blue band ends.
  EXPECT_EQ(pages[2].pixel(10, 790), kBlue);
  EXPECT_EQ(pages[3].pixel(320, 200), kBlack);
  EXPECT_EQ(pages[3].pixel(320, 600), kWhite) << "the last half page is empty";
  // A page beyond the count draws nothing.
  EXPECT_EQ(test::renderPage(*provider, 5, page, rect).pixel(320, 400), kWhite);

  // After drawing, the view's frame and scroll position are as SetUp left them.
  EXPECT_EQ(view->frame(), (ui::Rect{{0, 0}, {320, 240}}));
  EXPECT_EQ(view->stringByEvaluatingJavaScript("scrollY"), "30");
  EXPECT_EQ(provider->contentType(), "html");
  // The subtype is appended to the type after a slash.
  provider->setContentSubType(std::string("email"));
  EXPECT_EQ(provider->contentType(), "html/email");
}

TEST_F(WebPageProviderTest, WebZoomSetsTheUnitsPerPixel) {
  struct Case {
    float zoom;
    int64_t pages;
  };
  // At zoom 1 each document unit takes one pixel, so 1600 units fill two 800-pixel pages; at 0.5
  // two units share a pixel, so they fit on one page; zoom 0 falls back to fitting the 320-unit
  // width onto 640 pixels, which gives four pages.
  for (const Case& c : {Case{0, 4}, Case{1, 2}, Case{0.5f, 1}}) {
    SCOPED_TRACE(c.zoom);
    printer.profile->setWebZoom(c.zoom);
    // Each zoom gets its own start and finish around the count, after the profile has been
    // changed.
    provider->start();
    EXPECT_EQ(provider->pageCountInRect({0, 0, 640, 800}), c.pages);
    provider->finish();
  }
}

TEST_F(WebPageProviderTest, ViewWithoutWidthHasNoPages) {
  // With a view of zero width, or a zero-width rectangle, the count is zero.
  view->setFrame(ui::Rect{{0, 0}, {0, 240}});
  EXPECT_EQ(provider->getPageCount(*view, {0, 0, 640, 800}), 0);
  EXPECT_EQ(provider->getPageCount(*view, {0, 0, 0, 800}), 0);
}

}  // namespace
}  // namespace quorlane
