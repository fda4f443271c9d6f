/*
 * Tests of the print preview screen and the screens it opens: how the thumbnail strip picks which
 * pages to draw, how each provider pass is opened and closed, how the page choice in the
 * PrintManager follows reloads, and how the print settings table and the page zoom lay out. Each
 * fixture test puts its own PrintManager in the globals, gives the same page provider to the
 * preview and the manager, shows the preview as root and runs the loops until idle. Because fake
 * providers count starts and finishes, tests check that every pass is closed, including after
 * reloads, on empty content and when the screen goes away mid-chain.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>

#include "../../printing/manager/FakePageProvider.h"
#include "connectivity/discovery/DiscoveredPrinterRecords.h"
#include "connectivity/discovery/FakeDnsSd.h"
#include "connectivity/discovery/WiFiScanner.h"
#include "printing/drivers/HXDriverLibrary.h"
#include "printing/model/HXPrinterList.h"
#include "screens/containers/CustomNavigationController.h"
#include "core/Globals.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "printing/manager/PrintManager.h"
#include "printing/model/HXPaper.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXProfile.h"
#include "screens/cells/BaseCell.h"
#include "screens/controls/TopbarCheckGraphicButton.h"
#include "screens/preview/ImagePreviewController.h"
#include "screens/preview/PrintPreviewController.h"
#include "screens/preview/ThumbnailWindow.h"
#include "screens/ScreenFixture.h"
#include "screens/settings/PrintSettingsController.h"
#include "screens/views/TableHeaderView.h"

namespace quorlane {
namespace {

// A provider that answers later, as the photo caches do.
class LaterPageProvider : public test::FakePageProvider {
 public:
  // Records each requested page and runs the completion only on a later main-queue turn, so a
  // chain of page requests can be cut off in between; the recorded order shows which chain asked
  // for which page.
  void preparePage(int64_t page, std::function<void()> completion) override {
    prepared.push_back(page);
    dispatch::main(std::move(completion));
  }
};

class PrintPreviewTest : public ::testing::Test {
 protected:
  // The manager the tests inspect is the one in the globals, so page choices made on the preview
  // show up in it.
  PrintPreviewTest() { globals().printManager = manager; }

  // The provider goes to both the preview and the manager; settling before returning lets the
  // first pass run so that tests can assert right away.
  std::shared_ptr<PrintPreviewController> show(std::shared_ptr<PageProvider> provider) {
    auto preview = std::make_shared<PrintPreviewController>();
    preview->setPageProvider(provider);
    manager->setPageProvider(provider);
    driver.setRootViewController(preview);
    settle();
    return preview;
  }

  // Runs until nothing is left to do; the strip draws one page per turn.
  void settle() {
    driver.runUntilIdle();
    // Drains the main run loop until a turn runs nothing, since each drawn thumbnail may queue the
    // next; the last runUntilIdle handles the work those turns left for the driver.
    while (RunLoop::main().runPending() > 0) {
    }
    driver.runUntilIdle();
  }

  ScopedVirtualClock clock;
  ScopedGlobals scoped;
  ui::HeadlessDriver driver;
  std::shared_ptr<PrintManager> manager = std::make_shared<PrintManager>();
};

// Of 10000 pages only the five near the screen get thumbnails, and the strip holds ten subviews
// for them.
TEST_F(PrintPreviewTest, OnlyThumbnailsNearTheScreenAreMadeAndEveryPassIsClosed) {
  auto provider = std::make_shared<test::FakePageProvider>();
  provider->pages = 10000;
  auto preview = show(provider);
  auto& strip = *preview->pagesView();
  // A phone shows two pages; one screen's width either side is made ahead.
  EXPECT_EQ(preview->thumbnailPages(), (std::vector<int64_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(preview->thumbnailsDrawn(), 5);
  EXPECT_EQ(strip.subviews().size(), 10u);
  // Every page starts out included, drawn or not.
  EXPECT_EQ(manager->includedPages().size(), 10000u);
  // The first layout ran exactly one pass and closed it.
  EXPECT_EQ(provider->starts, 1);
  EXPECT_EQ(provider->finishes, 1);

  // Scrolled to the end: the first pages go, the last ones come, in a pass of their own.
  strip.setContentOffset(strip.maximumContentOffset());
  settle();
  auto pages = preview->thumbnailPages();
  ASSERT_FALSE(pages.empty());
  EXPECT_EQ(pages.back(), 10000);
  EXPECT_GE(pages.front(), 9995);
  // Pages that fell far behind were removed, so the strip stays small instead of growing with
  // every scroll.
  EXPECT_LE(strip.subviews().size(), 12u);
  EXPECT_EQ(provider->starts, 2);
  EXPECT_EQ(provider->finishes, 2);

  // Include buttons made on the way show the page choice.
  preview->btnCheck_Touched(9999);
  strip.setContentOffset({0, 0});
  settle();
  strip.setContentOffset(strip.maximumContentOffset());
  settle();
  EXPECT_EQ(manager->excludedPages(), std::vector<int64_t>{9999});
  EXPECT_TRUE(driver.find(localized("preview.page-excluded") + " 9999"));
  EXPECT_EQ(provider->starts, provider->finishes);
}

// A driver that offers two papers.
struct TwoPapers : HXDriverLibrary {
  // Gives every printer two papers, both 2100 x 2970 tenths of a millimetre, titled A4 and Letter,
  // and reports success.
  bool setDriverDetails(HXPrinter& printer) override {
    HXPrinter::Papers papers;
    for (const char* name : {"A4", "Letter"}) {
      auto paper = std::make_shared<HXPaper>();
      paper->setServerId(name);
      paper->setTitle(name);
      paper->setWidth(2100);
      paper->setHeight(2970);
      papers.push_back(paper);
    }
    printer.setPapers(std::move(papers));
    return true;
  }
};

// Drivers for codes 0 to 3 all use the two-paper library, so any discovered printer gets a paper
// list to open.
TEST_F(PrintPreviewTest, AListOpenOverThePreviewStaysWhileDiscoveryReports) {
  std::filesystem::remove(HXPrinterList::path());
  scoped.get().printerList = std::make_shared<HXPrinterList>();
  auto& list = *scoped.get().printerList;
  auto library = std::make_shared<TwoPapers>();
  for (int code = 0; code < 4; ++code) HXDriverLibrary::registerLibrary(code, library);
  std::vector<std::shared_ptr<test::FakeDnsSdBrowser>> browsers;
  // The factory keeps every browser the scanner creates; the fourth one is driven below as the IPP
  // browser.
  auto scanner = WiFiScanner::create([&] {
    browsers.push_back(std::make_shared<test::FakeDnsSdBrowser>());
    return browsers.back();
  });
  // SNMP probes go to the local machine, so the scan sends nothing onto the network.
  scanner->snmpDiscovery().setBroadcastAddress("127.0.0.1");
  scanner->snmpDiscovery().setPort(9);
  auto& ipp = *browsers[3];
  scanner->scan();
  auto office = test::fakeService("Office");
  ipp.find({office});
  // Resolving with an address and an "rp=ipp/print" record turns the service into one printer in
  // the list.
  office->resolve({{AF_INET, "127.0.0.5", 631}}, test::txtRecord({"rp=ipp/print"}));
  ASSERT_EQ(list.printers().size(), 1u);
  list.setSelectedPrinter(list.printers()[0]);

  auto provider = std::make_shared<test::FakePageProvider>();
  provider->pages = 1;
  auto preview = std::make_shared<PrintPreviewController>();
  preview->setPageProvider(provider);
  manager->setPageProvider(provider);
  auto navigation = std::make_shared<CustomNavigationController>(preview);
  driver.setRootViewController(navigation);
  settle();
  // Tapping the paper option pushes the paper list over the preview, giving two controllers.
  ASSERT_TRUE(driver.tap(localized("options.paper")));
  settle();
  ASSERT_EQ(navigation->viewControllers().size(), 2u);
  const auto paperList = navigation->topViewController();

  // The chosen printer announced again, another printer coming and going,
  // and a whole search: the list stays open.
  auto other = test::fakeService("Other");
  // Another printer is found, resolved and removed, and the selected one resolves again with the
  // same data.
  ipp.find({other});
  other->resolve({{AF_INET, "127.0.0.6", 631}}, test::txtRecord({"rp=ipp/print"}));
  office->resolve({{AF_INET, "127.0.0.5", 631}}, test::txtRecord({"rp=ipp/print"}));
  ipp.remove(other);
  // After 40 s on the virtual clock a fresh scan finds the office printer once more.
  RunLoop::main().advanceClock(std::chrono::seconds(40));
  scanner->scan();
  ipp.find({office});
  office->resolve({{AF_INET, "127.0.0.5", 631}}, test::txtRecord({"rp=ipp/print"}));
  settle();
  // The paper list is still on top and the selected printer is still the list's first entry.
  EXPECT_EQ(navigation->topViewController(), paperList);
  EXPECT_EQ(list.selectedPrinter(), list.printers()[0]);
  // No expectation follows; further time must only pass without a failure while the list is open.
  RunLoop::main().advanceClock(std::chrono::seconds(40));
  settle();
}

TEST(ThumbnailWindowTest, PagesNearTheOffsetAreShownAndFarOnesDropped) {
  // Pages 100 points wide, 110 apart, from x = 5; a 300-point strip.
  ThumbnailWindow window(5, 110, 100, 1000);
  struct Case {
    double offset;
    int64_t first, last;
  };
  // The window reaches from one strip width before the offset to two after it: at offset 1100 that
  // is x 800 to 1700, where page 8 (775 to 875) is the first and page 16 (from 1655) the last; at
  // 109800 the end clips the range at page 1000.
  for (auto c : {Case{0, 1, 6}, Case{1100, 8, 16}, Case{109800, 996, 1000}}) {
    auto pages = window.pagesToShow(c.offset, 300);
    ASSERT_TRUE(pages) << c.offset;
    EXPECT_EQ(*pages, (std::pair{c.first, c.last})) << c.offset;
  }
  // With no pages there is no range to show.
  EXPECT_FALSE(ThumbnailWindow(5, 110, 100, 0).pagesToShow(0, 300));
  EXPECT_FALSE(window.isFar(9, 0, 300));
  // Page 1 (x 5 to 105) is kept at offset 600 but dropped at 800; page 20 starts at 2095, far from
  // a strip at 0, while page 9 at 885 is not.
  EXPECT_FALSE(window.isFar(1, 600, 300));   // two screens back: kept, no churn at the edge
  EXPECT_TRUE(window.isFar(1, 800, 300));
  EXPECT_TRUE(window.isFar(20, 0, 300));
}

// With no pages the pass still starts and finishes once; tapping print is accepted but starts no
// print.
TEST_F(PrintPreviewTest, EmptyContentClosesItsPassAtOnce) {
  auto provider = std::make_shared<test::FakePageProvider>();
  provider->pages = 0;
  auto preview = show(provider);
  EXPECT_EQ(provider->starts, 1);
  EXPECT_EQ(provider->finishes, 1);
  EXPECT_TRUE(driver.tap(localized("button.print")));
  EXPECT_FALSE(manager->isPrinting());
}

// Page requests finish a turn later, so both reloads arrive while a chain is still waiting.
TEST_F(PrintPreviewTest, AReloadDropsThumbnailsOfTheEarlierLoad) {
  auto provider = std::make_shared<LaterPageProvider>();
  provider->pages = 3;
  auto preview = show(provider);
  provider->prepared.clear();
  preview->reloadPreview();
  preview->reloadPreview();  // the first chain still waits on page 1
  settle();
  EXPECT_EQ(preview->thumbnailsDrawn(), 3);
  // The first reload's chain asked only for page 1 before the second reload replaced it; the
  // second chain asked for pages 1 to 3.
  EXPECT_EQ(provider->prepared, (std::vector<int64_t>{1, 1, 2, 3}));
  // Every start is matched by one finish, also for the passes the reloads cut off.
  EXPECT_EQ(provider->starts, 3);
  EXPECT_EQ(provider->finishes, 3);
}

TEST_F(PrintPreviewTest, LeavingTheScreenMidChainClosesThePass) {
  auto provider = std::make_shared<LaterPageProvider>();
  provider->pages = 5;
  {
    auto preview = std::make_shared<PrintPreviewController>();
    preview->setPageProvider(provider);
    manager->setPageProvider(provider);
    driver.setRootViewController(preview);
    // Two turns let the chain start and ask for a page before the preview is replaced as root and
    // released at the end of the block.
    RunLoop::main().runPending();
    RunLoop::main().runPending();
    driver.setRootViewController(std::make_shared<ui::ViewController>());
  }
  settle();
  EXPECT_EQ(provider->starts, 1);
  EXPECT_EQ(provider->finishes, 1);
}

// Excluding page 2 and including it again moves it to the end of the included list.
TEST_F(PrintPreviewTest, PageChoiceKeepsOrderAndFollowsThePageCount) {
  auto provider = std::make_shared<test::FakePageProvider>();
  provider->pages = 4;
  auto preview = show(provider);
  preview->btnCheck_Touched(2);
  EXPECT_EQ(manager->excludedPages(), std::vector<int64_t>{2});
  EXPECT_EQ(preview->checkedLabel()->text(), localized("preview.selected") + ": 3 / 4");
  preview->btnCheck_Touched(2);
  EXPECT_EQ(manager->includedPages(), (std::vector<int64_t>{1, 3, 4, 2}));

  // Same count: both lists stay as they are.
  preview->btnCheck_Touched(4);
  preview->reloadPreview();
  settle();
  EXPECT_EQ(manager->includedPages(), (std::vector<int64_t>{1, 3, 2}));

  // Fewer pages: entries past the end go; more pages: new ones are appended.
  provider->pages = 3;
  preview->reloadPreview();
  settle();
  EXPECT_TRUE(manager->excludedPages().empty());
  EXPECT_EQ(manager->includedPages(), (std::vector<int64_t>{1, 3, 2}));
  provider->pages = 2;
  preview->btnCheck_Touched(1);
  preview->reloadPreview();
  settle();
  EXPECT_EQ(manager->excludedPages(), std::vector<int64_t>{1});
  EXPECT_EQ(manager->includedPages(), std::vector<int64_t>{2});
  provider->pages = 3;
  preview->reloadPreview();
  settle();
  EXPECT_EQ(manager->includedPages(), (std::vector<int64_t>{2, 3}));

  // The toggle shows whether every page is printed.
  EXPECT_FALSE(preview->checkAllBtn()->checked());
  preview->checkAllBtn_Touched();
  EXPECT_TRUE(manager->excludedPages().empty());
  EXPECT_TRUE(preview->checkAllBtn()->checked());
  EXPECT_EQ(preview->checkAllBtn()->checkImage()->image()->name(), "icon_checked");
  preview->checkAllBtn_Touched();
  EXPECT_TRUE(manager->includedPages().empty());
  EXPECT_EQ(manager->excludedPages().size(), 3u);
  EXPECT_FALSE(preview->checkAllBtn()->checked());
}

// Without a current printer the table has two sections; a type-1 printer with a profile gives
// four, 750 points high, with the trailing section last.
TEST(PrintSettingsTableTest, SectionsAndHeightFollowThePrinter) {
  ScopedGlobals scoped;
  auto settings = PrintSettingsController::create();
  settings->setExtraSection(1);
  EXPECT_EQ(settings->numberOfSections(), 2);

  auto printer = std::make_shared<HXPrinter>();
  printer->setType(1);
  printer->setProfile(std::make_shared<HXProfile>());
  globals().currentPrinter = printer;
  EXPECT_EQ(settings->numberOfSections(), 4);
  EXPECT_EQ(settings->tableHeight(), 750);
  EXPECT_EQ(settings->codeForSection(3), PrintSettingsController::kTrailing);

  // An AIRPRINT protocol leaves out one section, so the trailing section moves to index 2.
  printer->setProtocol("AIRPRINT");
  EXPECT_EQ(settings->numberOfSections(), 3);
  EXPECT_EQ(settings->codeForSection(2), PrintSettingsController::kTrailing);

  printer->setProtocol(std::nullopt);
  printer->setType(3);
  printer->profile()->setEncryptIfPossible(true);
  EXPECT_EQ(settings->numberOfRows(2), 1);
  EXPECT_EQ(settings->row(2, 0).value, localized("options.yes"));

  struct Case {
    HXProfile::Size photo;
    std::string shown;
  };
  // A photo size of 1016 x 1524 tenths of a millimetre is 101.6 x 152.4 mm, shown as 4 x 6 in; a
  // zero size shows the original.
  for (const auto& c : {Case{{1016, 1524}, "4 x 6 in"}, Case{{25146, 25146}, localized("options.image-size.fit")},
                        Case{{0, 0}, localized("options.image-size.original")}}) {
    printer->profile()->setPhotoSize(c.photo);
    EXPECT_EQ(settings->row(1, 0).value, c.shown);
  }
  // With extra section 3 the first row of section 1 shows the web zoom, and zoom 0 reads as fit to
  // page.
  settings->setExtraSection(3);
  for (auto [zoom, shown] : {std::pair{0.5f, "0.5x"}, std::pair{2.0f, "2x"}, std::pair{0.0f, "Fit to page"}}) {
    printer->profile()->setWebZoom(zoom);
    EXPECT_EQ(settings->row(1, 0).value, shown);
  }

  // The application's own section headers and rows; the trailing section has no header.
  auto& table = *settings->tableView();
  // Section 0 uses the application's header view; the last section gets none.
  auto header = std::dynamic_pointer_cast<TableHeaderView>(settings->tableView_viewForHeaderInSection(table, 0));
  ASSERT_TRUE(header);
  EXPECT_EQ(header->titleLabel()->text(), localized("options.general"));
  EXPECT_EQ(settings->tableView_viewForHeaderInSection(table, settings->numberOfSections() - 1), nullptr);
  EXPECT_TRUE(std::dynamic_pointer_cast<BaseCell>(settings->tableView_cellForRowAtIndexPath(table, {0, 0})));
}

}  // namespace
}  // namespace quorlane

namespace quorlane {
namespace {

TEST(ImagePreviewTest, PageFitsTheScreenAndIsCappedInSize) {
  ScopedVirtualClock clock;
  ui::HeadlessDriver driver;  // phone, 375 x 667
  auto zoom = std::make_shared<ImagePreviewController>();
  zoom->view()->setFrame({0, 0, 375, 667});

  struct Case {
    int width, height;
    double fit;
  };
  // A 2480 x 3508 page is bound by width, 375 / 2480 (height 3508 * 0.151 = 530 fits in 667); a
  // 200 x 300 picture fits already and stays at 1.0.
  for (auto c : {Case{2480, 3508, 375.0 / 2480}, Case{200, 300, 1.0}}) {
    zoom->setImage(gfx::Image::create(c.width, c.height));
    EXPECT_DOUBLE_EQ(zoom->fitZoom(), c.fit) << c.width;
    EXPECT_NE(zoom->imageView()->image(), nullptr);
  }
  // An empty image leaves the image view without an image.
  zoom->setImage(gfx::Image());
  EXPECT_EQ(zoom->imageView()->image(), nullptr);

  // An 8000 x 2000 image is cut down so its wider side is 4096, keeping its 4 : 1 shape, giving
  // 1024 high.
  auto capped = ImagePreviewController::cappedImage(gfx::Image::create(8000, 2000));
  EXPECT_EQ(capped.width(), 4096);
  EXPECT_EQ(capped.height(), 1024);
}

// The page zoom opened by tapping a thumbnail of the preview, on a phone.
class PageZoomTest : public ScreenFixture {
 protected:
  PageZoomTest() { globals.get().printManager = manager; }

  // Opens the preview of one page printed at `dpi` on a paper of `width` by
  // `height` tenths of a millimetre, and taps the page's thumbnail.
  std::shared_ptr<ImagePreviewController> openZoom(int32_t dpi, int32_t width, int32_t height) {
    auto paper = std::make_shared<HXPaper>();
    paper->setWidth(width);
    paper->setHeight(height);
    auto printer = std::make_shared<HXPrinter>();
    printer->setDpi(dpi);
    printer->setProfile(std::make_shared<HXProfile>());
    printer->profile()->setPaper(paper);
    globals.get().currentPrinter = printer;
    auto provider = std::make_shared<test::FakePageProvider>();
    provider->pages = 1;
    auto preview = std::make_shared<PrintPreviewController>();
    preview->setPageProvider(provider);
    manager->setPageProvider(provider);
    showAsRoot(preview);
    driver.settle();
    // The zoom opens from a tap on the thumbnail of page 1.
    EXPECT_TRUE(driver.tap(localized("preview.page") + " 1"));
    driver.advance(1);  // past the double-tap window and the opening
    driver.settle();
    return ImagePreviewController::current();
  }
  // Two taps 0.1 s apart count as one double tap; the second advance lets the zoom finish.
  void doubleTap(const ui::View* view) {
    driver.tap(view);
    driver.advance(0.1);
    driver.tap(view);
    driver.advance(1);
    driver.settle();
  }

  std::shared_ptr<PrintManager> manager = std::make_shared<PrintManager>();
};

TEST_F(PageZoomTest, ThePageFitsTheScreenAndADoubleTapShowsItAtItsOwnSize) {
  struct Case {
    int32_t dpi, paperWidth, paperHeight;
    double width, height;  // of the page image
  };
  // A4 at 300 dpi; a small picture, 20 x 30 mm at 254 dpi.
  for (auto c : {Case{300, 2100, 2970, 2480, 3508}, Case{254, 200, 300, 200, 300}}) {
    SCOPED_TRACE(c.width);
    auto zoom = openZoom(c.dpi, c.paperWidth, c.paperHeight);
    ASSERT_TRUE(zoom);
    // The screen's scale (375 x 667 on a phone), never above the image's own size.
    const double fit = std::min({375 / c.width, 667 / c.height, 1.0});
    EXPECT_NEAR(zoom->fitZoom(), fit, 1e-9);
    EXPECT_NEAR(zoom->scrollView()->minimumZoomScale(), fit, 1e-9);
    EXPECT_NEAR(zoom->scrollView()->zoomScale(), fit, 1e-9);
    // At the fitted scale the page lies centred in the 375 x 667 window.
    const ui::Rect shown = driver.frameInWindow(zoom->imageView().get());
    EXPECT_NEAR(shown.width(), c.width * fit, 1e-6);
    EXPECT_NEAR(shown.height(), c.height * fit, 1e-6);
    EXPECT_NEAR(shown.midX(), 375 / 2.0, 1e-6);
    EXPECT_NEAR(shown.midY(), 667 / 2.0, 1e-6);

    // A double tap shows the image at 100 %: each pixel a point.
    doubleTap(zoom->view().get());
    EXPECT_DOUBLE_EQ(zoom->scrollView()->zoomScale(), 1.0);
    EXPECT_NEAR(zoom->imageView()->frame().width(), c.width, 1e-6);
    EXPECT_NEAR(zoom->imageView()->frame().height(), c.height, 1e-6);

    // A single tap closes it.
    driver.tap(zoom->view().get());
    driver.advance(1);
    driver.settle();
    EXPECT_FALSE(ImagePreviewController::current());
  }
}

// The thumbnail at x 300 in a strip scrolled by 200 appears at x 100; the strip's top at 60 plus
// the thumbnail's 5 gives y 65.
TEST(ImagePreviewTest, SourceRectFollowsScrolledStrips) {
  auto host = std::make_shared<ui::View>(ui::Rect{0, 0, 375, 667});
  auto strip = std::make_shared<ui::ScrollView>(ui::Rect{0, 60, 375, 240});
  strip->setContentSize({1000, 240});
  host->addSubview(strip);
  auto thumb = std::make_shared<ui::View>(ui::Rect{300, 5, 172, 230});
  strip->addSubview(thumb);
  strip->setContentOffset({200, 0});
  auto rect = ImagePreviewController::rectOfView(thumb.get(), host.get());
  EXPECT_EQ(rect, (ui::Rect{100, 65, 172, 230}));
}

}  // namespace
}  // namespace quorlane
