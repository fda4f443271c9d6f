/*
 * Exercises the BrotherPJMWRJ label-printer adapter: papers built from label names, and the
 * bundled printer list that sets each model's papers, functions and kit paper names. It also
 * prints a page over TCP to a FakeLabelPrinter on the loopback interface. The adapter takes its
 * port from QUORLANE_BROTHER_PORT, which is set only for the length of each print. The bytes each
 * connection carried are parsed with readLabelJob and compared with what BrotherBitmap renders for
 * the same page. Failure cases run print on a second thread against a virtual clock, so time-outs
 * can be forced without real waiting.
 */
#include "printing/drivers/BrotherPJMWRJ.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "platform/foundation/Clock.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Image.h"
#include "platform/kits/brother/BrotherBitmap.h"
#include "platform/kits/brother/BrotherPrinter.h"
#include "printing/model/HXPaper.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXProfile.h"
#include "support/FakeLabelPrinter.h"
#include "support/LabelRasterReader.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

using test::FakeLabelPrinter;
using test::ScopedEnv;
using test::TempDir;

// A page with a black bar across its top third, a grey square and white paper.
std::shared_ptr<gfx::Image> labelPage(int width, int height) {
  auto context = gfx::BitmapContext::create({double(width), double(height)});
  context->fillRect({0, 0, double(width), double(height)}, gfx::Color::white());
  context->fillRect({0, 0, double(width), height / 3.0}, gfx::Color::black());
  // The square spans the middle half of the width and the third quarter of the height, clear of
  // the bar that ends at one third.
  context->fillRect({width / 4.0, height / 2.0, width / 2.0, height / 4.0}, gfx::Color::gray(0.5));
  return std::make_shared<gfx::Image>(context->image());
}

// Hands the adapter a ready image: getUIImage returns it and getPageWidth reports its pixel size,
// while populatePageData leaves the buffer untouched.
class ImagePageSource : public DriverPageSource {
 public:
  explicit ImagePageSource(std::shared_ptr<gfx::Image> image) : image_(std::move(image)) {}
  void getPageWidth(int32_t& width, int32_t& height) override {
    width = image_->width();
    height = image_->height();
  }
  void populatePageData(uint8_t*, int32_t, int32_t) override {}
  std::shared_ptr<gfx::Image> getUIImage() override { return image_; }

 private:
  std::shared_ptr<gfx::Image> image_;
};

// A printer of `title` at 127.0.0.1, its papers from the bundle, printing on
// `paper` (none: no profile paper).
std::shared_ptr<HXPrinter> labelPrinter(const std::string& title, const std::optional<std::string>& paper) {
  auto printer = std::make_shared<HXPrinter>();
  printer->setTitle(title);
  printer->setAddress("127.0.0.1:9100");
  // setDriverDetails fills the printer's papers from the bundled list by its title, so the profile
  // paper can only be looked up afterwards.
  BrotherPJMWRJ().setDriverDetails(*printer);
  auto profile = std::make_shared<HXProfile>();
  for (const auto& candidate : printer->papers()) {
    // A paper title with no match, or no title at all, leaves the profile without a paper.
    if (paper && candidate->title() == *paper) profile->setPaper(candidate);
  }
  printer->setProfile(profile);
  return printer;
}

TEST(BrotherPJMWRJTest, PapersFromTheirNames) {
  struct Case {
    const char* name;
    int32_t width, displayWidth, height, displayHeight;
  } cases[] = {
      {"62mm", 619, 602, 2952, 2952},
      {"62mm x 100mm", 619, 602, 999, 982},
      {"29mm x 90mm", 289, 272, 899, 882},
  };
  // In every case the display width is 17 below the width. The display height drops by the same 17
  // only when the name gives a length, as 999 becomes 982; a bare roll width keeps 2952 for both.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto paper = BrotherPJMWRJ::paperFromName(c.name);
    EXPECT_EQ(paper->title(), c.name);
    EXPECT_EQ(paper->serverId(), c.name);
    EXPECT_EQ(paper->width(), c.width);
    EXPECT_EQ(paper->displayWidth(), c.displayWidth);
    EXPECT_EQ(paper->height(), c.height);
    EXPECT_EQ(paper->displayHeight(), c.displayHeight);
    EXPECT_FALSE(paper->custom());
  }
}

TEST(BrotherPJMWRJTest, PrinterListGivesPapersCapabilitiesAndTheKitsChoices) {
  // Upper-case maker text is still accepted, but a model name missing its NW suffix is not.
  EXPECT_TRUE(BrotherPJMWRJ::isPJMWRJPrinter("Brother QL-720NW"));
  EXPECT_TRUE(BrotherPJMWRJ::isPJMWRJPrinter("BROTHER PJ-673"));
  EXPECT_FALSE(BrotherPJMWRJ::isPJMWRJPrinter("Brother QL-720"));

  auto ql = labelPrinter("Brother QL-720NW", std::nullopt);
  ASSERT_EQ(ql->papers().size(), 11u);
  EXPECT_EQ(ql->papers()[0]->title(), "62mm");
  EXPECT_EQ(ql->papers()[6]->title(), "62mm x 100mm");
  // A model absent from the list gets no papers, not a default set.
  EXPECT_TRUE(labelPrinter("Brother HL-1110", std::nullopt)->papers().empty());

  BrotherPJMWRJ adapter;
  // A function is available only when the list grants it to that model; unknown function names and
  // unlisted models both give false.
  EXPECT_TRUE(adapter.isFuncAvailable("FuncCarbonPrint", "Brother RJ-4040"));
  EXPECT_FALSE(adapter.isFuncAvailable("FuncCarbonPrint", "Brother QL-720NW"));
  EXPECT_FALSE(adapter.isFuncAvailable("FuncUnknown", "Brother RJ-4040"));
  EXPECT_FALSE(adapter.isFuncAvailable("FuncFeedMode", "Brother HL-1110"));

  struct Case {
    const char* title;
    std::optional<std::string> paper;
    const char* kitPaper;
  } cases[] = {
      {"Brother PJ-673", std::string("216mm x 279mm"), "A4_CutSheet"},
      {"Brother QL-720NW", std::string("62mm x 100mm"), "62mm x 100mm"},
      {"Brother QL-720NW", std::nullopt, "62mm"},  // no profile paper: the model's first
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    // kitPaperName maps the profile's paper to the kit's own name, which can differ from the
    // paper's title.
    EXPECT_EQ(BrotherPJMWRJ::kitPaperName(*labelPrinter(c.title, c.paper)), c.kitPaper);
  }

  // Any port after the host is dropped; a bare host passes through unchanged.
  EXPECT_EQ(BrotherPJMWRJ::kitAddress("192.168.1.20:9100"), "192.168.1.20");
  EXPECT_EQ(BrotherPJMWRJ::kitAddress("192.168.1.20"), "192.168.1.20");
}

TEST(BrotherPJMWRJTest, MissingPrinterListLeavesNoPapers) {
  TempDir empty;
  // Pointing the resources at an empty directory leaves no printer list to read.
  ScopedEnv resources("QUORLANE_RESOURCES", empty.path().string());
  auto printer = std::make_shared<HXPrinter>();
  printer->setTitle("Brother QL-720NW");
  printer->setPapers({BrotherPJMWRJ::paperFromName("62mm")});
  // A missing list is not an error: the call still succeeds, but it clears the papers set before
  // it.
  EXPECT_TRUE(BrotherPJMWRJ().setDriverDetails(*printer));
  EXPECT_TRUE(printer->papers().empty());
  EXPECT_FALSE(BrotherPJMWRJ().isFuncAvailable("FuncCarbonPrint", "Brother RJ-4040"));
}

class BrotherPrintTest : public ::testing::Test {
 protected:
  // Prints one page of `image` to `fake` as a sender does.
  bool printTo(FakeLabelPrinter& fake, const std::shared_ptr<HXPrinter>& printer, std::shared_ptr<gfx::Image> image) {
    // The port variable is scoped to this call and restored when it returns.
    ScopedEnv port("QUORLANE_BROTHER_PORT", std::to_string(fake.port()));
    auto source = std::make_shared<ImagePageSource>(std::move(image));
    adapter_.setPrinter(printer->snapshot());
    adapter_.setPageSource(source);
    const bool printed = adapter_.print();
    // The page source and printer are cleared afterwards, so the fixture's adapter keeps nothing
    // from one print for the next.
    adapter_.setPageSource({});
    adapter_.setPrinter(nullptr);
    return printed;
  }

  BrotherPJMWRJ adapter_;
};

TEST_F(BrotherPrintTest, LabelArrivesAsTheDitheredPage) {
  FakeLabelPrinter fake({});
  auto printer = labelPrinter("Brother QL-720NW", std::string("62mm x 100mm"));
  auto image = labelPage(176, 283);
  ASSERT_TRUE(printTo(fake, printer, image)) << adapter_.error().value_or("");
  EXPECT_TRUE(adapter_.configWasSet());

  auto connections = fake.connections();
  ASSERT_EQ(connections.size(), 2u);  // the readiness check, then the job
  auto check = test::readLabelJob(connections[0], 90, true);
  EXPECT_EQ(check.error, "");
  EXPECT_EQ(check.statusRequests, 1);
  EXPECT_TRUE(check.pages.empty());

  auto job = test::readLabelJob(connections[1], 90, true);
  ASSERT_EQ(job.error, "");
  EXPECT_EQ(job.invalidateBytes, 200);
  EXPECT_EQ(job.initialisations, 1);
  EXPECT_TRUE(job.rasterMode);
  EXPECT_TRUE(job.endedWithEndOfJob);
  EXPECT_EQ(job.statusRequests, 1);
  ASSERT_EQ(job.pages.size(), 1u);  // one copy
  const auto& page = job.pages[0];
  EXPECT_EQ(page.mediaType, 0x0B);
  EXPECT_EQ(page.widthMm, 62);
  EXPECT_EQ(page.lengthMm, 100);
  // Each page announces how many raster lines follow, and that count must match the lines actually
  // sent.
  EXPECT_EQ(page.announcedLines, page.rows.size());

  brother::BrotherPrintSettings settings;
  settings.paperName = "62mm x 100mm";
  // Rendering the same image with the same model, media and settings gives the raster the adapter
  // should have sent, row for row.
  auto expected = brother::BrotherBitmap::render(*image, *brother::findModel("Brother QL-720NW"),
                                                 *brother::findMedia("62mm x 100mm"), settings);
  // std::get throws if render returned something other than a bitmap, which fails the test.
  const auto& bitmap = std::get<brother::BrotherBitmap>(expected);
  ASSERT_EQ(page.rows.size(), size_t(bitmap.height));
  for (int y = 0; y < bitmap.height; ++y) {
    ASSERT_TRUE(std::equal(page.rows[y].begin(), page.rows[y].end(), bitmap.row(y))) << "row " << y;
  }
  // The bar is solid dots across the label's width, the paper below it bare,
  // and the grey square comes out about half dots.
  auto dots = [&](int x0, int y0, int x1, int y1) {
    // Fraction of set dots in the half-open rectangle x0..x1 by y0..y1 of the rendered bitmap.
    int count = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) count += bitmap.dot(x, y);
    return double(count) / ((x1 - x0) * (y1 - y0));
  };
  EXPECT_EQ(dots(20, 30, 700, 300), 1.0);
  EXPECT_EQ(dots(20, 460, 700, 560), 0.0);
  // Dithered grey at 0.5 sets roughly every other dot, so a tolerance of 0.1 is allowed rather
  // than an exact half.
  EXPECT_NEAR(dots(250, 720, 450, 850), 0.5, 0.1);
}

TEST_F(BrotherPrintTest, CopiesAndRollsInTheStream) {
  FakeLabelPrinter fake({});
  // Drives the kit directly, without the adapter, so the address, port and roll paper are set on
  // it by hand.
  brother::BrotherPrinter kit("Brother RJ-4040");
  kit.setIPAddress("127.0.0.1");
  kit.setPort(fake.port());
  brother::BrotherPrintSettings settings;
  settings.paperName = "102mm";
  kit.setPrintSettings(settings);
  // A nullopt result means the kit reported no error.
  ASSERT_EQ(kit.printImage(*labelPage(289, 100), 3, 10), std::nullopt);

  auto job = test::readLabelJob(fake.connections().at(0), 104, false);
  ASSERT_EQ(job.error, "");
  ASSERT_EQ(job.pages.size(), 3u);
  for (const auto& page : job.pages) {
    EXPECT_EQ(page.mediaType, 0x0A);
    EXPECT_EQ(page.widthMm, 102);
    EXPECT_EQ(page.rows.size(), page.announcedLines);
    // All three copies carry the same raster rows as the first page.
    EXPECT_EQ(page.rows, job.pages[0].rows);
  }
  EXPECT_EQ(job.pages[0].rows.size(), 282u);  // 100 points at 815 / 289 dots a point
}

TEST_F(BrotherPrintTest, PrinterThatCannotPrintEndsThePageWithAMessage) {
  // Replaces the clock the adapter reads, so time-outs fire only when the test moves it forward.
  ScopedVirtualClock clock;
  struct Case {
    const char* name;
    std::vector<FakeLabelPrinter::Behaviour> script;
    std::vector<uint8_t> status;
    bool refused;
    const char* message;
    size_t connections;
    bool runsOutOfTime;  // ends only when a limit runs out
  } cases[] = {
      {"cover open", {{}}, FakeLabelPrinter::statusBlock(0, 0x10), false, "cover open", 1, false},
      {"no media", {{}}, FakeLabelPrinter::statusBlock(0x01, 0), false, "no media", 1, false},
      {"silent", {{false, {}}}, FakeLabelPrinter::statusBlock(), false, "did not answer", 1, true},
      {"silent after the job", {{}, {false, {}}}, FakeLabelPrinter::statusBlock(), false, "did not answer", 2, true},
      {"short status", {{}}, std::vector<uint8_t>(20, 0x80), false, "did not answer", 1, true},
      {"hangs up mid-job", {{}, {true, 4000}}, FakeLabelPrinter::statusBlock(), false, "printer", 2, false},
      {"refused", {{}}, FakeLabelPrinter::statusBlock(), true, "Could not connect", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BrotherPJMWRJ adapter;
    // Each case's script has one entry for each connection it expects, except the refused case,
    // which never reaches the fake.
    FakeLabelPrinter fake(c.script, c.status);
    // The refused case points at a port known to be closed, so no connection is made.
    const uint16_t port = c.refused ? test::LoopbackServer::closedPort() : fake.port();
    ScopedEnv env("QUORLANE_BROTHER_PORT", std::to_string(port));
    auto source = std::make_shared<ImagePageSource>(labelPage(176, 283));
    adapter.setPrinter(labelPrinter("Brother QL-720NW", std::string("62mm x 100mm"))->snapshot());
    adapter.setPageSource(source);
    // Time passes only once the page waits on its last connection's status
    // answer, so no connect or write can run out of time on a loaded machine.
    auto waitsForStatus = [&] {
      const auto all = fake.connections();
      // Requiring the expected number of connections first keeps the readiness check's status
      // request from being taken for the job's.
      if (all.size() < c.connections || all.empty()) return false;
      const auto& last = all.back();
      // The last connection's final three bytes must be 0x1B, 'i', 'S', which this test treats as
      // the status request having been sent.
      return last.size() >= 3 && last[last.size() - 3] == 0x1B && last[last.size() - 2] == 'i' && last.back() == 'S';
    };
    // print blocks, so it runs on another thread while this one polls and advances the clock.
    auto printed = std::async(std::launch::async, [&] { return adapter.print(); });
    while (printed.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
      // Each poll that finds the page waiting moves the clock 50 seconds forward, until print
      // gives up.
      if (c.runsOutOfTime && waitsForStatus()) clock.clock().setNow(clock.clock().now() + std::chrono::seconds(50));
    }
    EXPECT_FALSE(printed.get());
    ASSERT_TRUE(adapter.error());
    EXPECT_NE(adapter.error()->find(c.message), std::string::npos) << *adapter.error();
    // The connection count shows how far each case got: none when refused, one when the readiness
    // check fails, and two when the job itself fails.
    EXPECT_EQ(fake.connections().size(), c.connections);
  }
}

TEST_F(BrotherPrintTest, StopEndsAWaitingPage) {
  // A single connection that the fake never answers, so print waits for status until it is
  // stopped.
  FakeLabelPrinter fake(std::vector<FakeLabelPrinter::Behaviour>{{false, {}}});
  ScopedEnv port("QUORLANE_BROTHER_PORT", std::to_string(fake.port()));
  auto source = std::make_shared<ImagePageSource>(labelPage(176, 283));
  adapter_.setPrinter(labelPrinter("Brother QL-720NW", std::string("62mm"))->snapshot());
  adapter_.setPageSource(source);
  auto printed = std::async(std::launch::async, [&] { return adapter_.print(); });
  while (fake.connections().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // stop is called only after the fake has seen a connection, so it interrupts the wait rather
  // than the connect.
  adapter_.stop();
  EXPECT_FALSE(printed.get());
  EXPECT_EQ(adapter_.error(), "Stopped");
}

}  // namespace
}  // namespace quorlane
