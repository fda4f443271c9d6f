/*
 * Unit-tests the Canon driver against in-memory doubles. A MemoryConnection records written bytes,
 * flushes and injected failures, and a MemoryPageSource is built from a generated test page. Each
 * print goes through test::printOnePage with a printer and profile made by makePrinter, and the
 * written bytes are parsed back as an IVEC command stream. The fixture subscribes to the progress
 * notifications the driver posts for itself, so tests can check the steps each page reports.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/JpegCodec.h"
#include "printing/drivers/Canon.h"
#include "printing/model/HXPaper.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXProfile.h"
#include "support/CapturingLogSink.h"
#include "support/DriverTestDoubles.h"
#include "support/IvecReader.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

using test::IvecStream;
using test::MemoryConnection;
using test::MemoryPageSource;
using test::TestPage;

// The driver string findDriver returns for this model: the model name followed by the driver's
// fixed suffix.
constexpr const char* kDriver = "Canon MG5200,3,Internal IVEC driver";
constexpr const char* kHead =
    R"(<?xml version="1.0" encoding="utf-8" ?><cmd xmlns:ivec="http://www.canon.com/ns/cmd/2008/07/common/">)"
    R"(<ivec:contents>)";

std::shared_ptr<gfx::Image> imageOf(const TestPage& page) {
  auto image = gfx::Image::create(page.width, page.height);
  for (int y = 0; y < page.height; ++y) {
    // Rows are addressed through the image's stride, which may exceed four bytes per pixel times
    // the width.
    auto* row = reinterpret_cast<uint32_t*>(image.mutableData() + size_t(y) * size_t(image.stride()));
    for (int x = 0; x < page.width; ++x) {
      const uint8_t* p = page.at(x, y);
      // Each pixel is packed opaque, with the page's first, second and third bytes as red, green
      // and blue.
      row[x] = 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
  }
  image.markDirty();
  return std::make_shared<gfx::Image>(image);
}

std::shared_ptr<HXPrinter> makePrinter(std::optional<std::string> paper, std::optional<std::string> defaultPaper) {
  auto printer = std::make_shared<HXPrinter>();
  printer->setDriver(kDriver);
  // A nullopt default paper leaves the printer without one, a case TellsThePrinterWhichPaper
  // relies on.
  printer->setDefaultPaperId(std::move(defaultPaper));
  auto profile = std::make_shared<HXProfile>();
  profile->setDriver(kDriver);
  if (paper) {
    auto record = std::make_shared<HXPaper>();
    record->setServerId(std::move(paper));
    profile->setPaper(record);
  }
  printer->setProfile(profile);
  return printer;
}

class CanonTest : public ::testing::Test {
 protected:
  std::shared_ptr<Canon> canon_ = std::make_shared<Canon>();
  std::shared_ptr<MemoryConnection> connection_ = std::make_shared<MemoryConnection>();
  TestPage page_ = test::makeTestPage(120, 90);
  std::shared_ptr<MemoryPageSource> source_ = std::make_shared<MemoryPageSource>(page_, imageOf(page_));
  std::vector<double> progress_;
  // Only notifications posted with canon_ as their object are recorded, in arrival order.
  NotificationCenter::Observer observer_ = NotificationCenter::defaultCenter().addObserver(
      "SETPRINTPROGRESS", canon_.get(),
      [this](const Notification& note) { progress_.push_back(note.userInfo.at("progress").real().value_or(-1)); });

  bool printPage(std::optional<std::string> paper = "iso_a4_210x297mm",
                 std::optional<std::string> defaultPaper = "iso_a4_210x297mm") {
    // Each call builds a fresh printer and profile but reuses the fixture's driver, connection and
    // page source. Written bytes therefore accumulate unless a test clears them.
    return test::printOnePage(*canon_, makePrinter(std::move(paper), std::move(defaultPaper)), source_, connection_);
  }
  IvecStream sent() const { return test::readIvec(connection_->bytes); }
  std::vector<std::string> operations() const {
    std::vector<std::string> names;
    for (const auto& command : sent().commands) names.push_back(command.operation);
    return names;
  }
};

TEST_F(CanonTest, TakesEveryModelNamingTheMaker) {
  EXPECT_EQ(canon_->findDriver("Canon MG5200"), kDriver);
  // Any model name containing the maker, even in upper case, gets a driver named after that model.
  EXPECT_EQ(canon_->findDriver("PIXMA by CANON"), "PIXMA by CANON,3,Internal IVEC driver");
  EXPECT_EQ(canon_->findDriver("Epson XP-600"), std::nullopt);
  std::vector<std::string> drivers;
  canon_->populateDrivers(drivers);
  // The driver lists no models of its own; it answers only through findDriver.
  EXPECT_TRUE(drivers.empty());
}

TEST_F(CanonTest, GivesPrintersItsFivePapers) {
  HXPrinter printer;
  printer.setHasColor(false);
  test::ScopedEnv locale("LC_ALL", "en_US.UTF-8");
  // The US locale makes Letter the default below; with a French locale the same call picks A4.
  EXPECT_TRUE(canon_->setDriverDetails(printer));
  using Row = std::tuple<std::string, std::string, int32_t, int32_t, int32_t, int32_t>;
  std::vector<Row> rows;
  for (const auto& p : printer.papers()) {
    rows.emplace_back(*p->serverId(), *p->title(), p->displayWidth(), p->displayHeight(), p->width(), p->height());
  }
  // Each paper's display size is 64 below its full size in both directions; for example, 1016 by
  // 1524 is shown as 952 by 1460.
  EXPECT_EQ(rows, (std::vector<Row>{
                      {"na_index-4x6_4x6in", "Photo, 4x6 inch", 952, 1460, 1016, 1524},
                      {"custom_canon_89x127mm", "L, 3.5x5 inch", 825, 1206, 889, 1270},
                      {"na_letter_8.5x11in", "Letter", 2095, 2730, 2159, 2794},
                      {"iso_a4_210x297mm", "A4", 2035, 2906, 2099, 2970},
                      {"default_na_letter_8.5x11in", "Auto - Letter", 2095, 2730, 2159, 2794},
                  }));
  EXPECT_EQ(printer.defaultPaperId(), "na_letter_8.5x11in");
  EXPECT_FALSE(printer.hasColor());  // left as it was
  test::ScopedEnv elsewhere("LC_ALL", "fr_FR.UTF-8");
  // A second call replaces the default paper id instead of keeping the first.
  canon_->setDriverDetails(printer);
  EXPECT_EQ(printer.defaultPaperId(), "iso_a4_210x297mm");
}

TEST_F(CanonTest, SendsTheFourCommandsWithTheJpegAfterSendData) {
  auto log = test::CapturingLogSink::install();
  ASSERT_TRUE(printPage());
  EXPECT_EQ(canon_->error(), std::nullopt);
  const std::string wire(connection_->bytes.begin(), connection_->bytes.end());
  // The job id is the same in every command of the page.
  const std::string startJob = std::string(kHead) +
                               "<ivec:operation>StartJob</ivec:operation>"
                               R"(<ivec:param_set servicetype="print">)"
                               "<ivec:jobID>00000002</ivec:jobID><ivec:bidi>0</ivec:bidi>"
                               "</ivec:param_set></ivec:contents></cmd>";
  const std::string setConfiguration = std::string(kHead) +
                                       "<ivec:operation>SetConfiguration</ivec:operation>"
                                       R"(<ivec:param_set servicetype="print">)"
                                       "<ivec:jobID>00000002</ivec:jobID>"
                                       "<ivec:papersize>iso_a4_210x297mm</ivec:papersize>"
                                       "<ivec:papertype>stationery</ivec:papertype>"
                                       "<ivec:borderlessprint>OFF</ivec:borderlessprint>"
                                       "</ivec:param_set></ivec:contents></cmd>";
  const auto stream = sent();
  ASSERT_EQ(stream.error, "");
  ASSERT_EQ(stream.commands.size(), 4u);
  EXPECT_EQ(stream.commands[0].text, startJob);
  EXPECT_EQ(stream.commands[1].text, setConfiguration);
  const auto& data = stream.commands[2];
  EXPECT_EQ(data.operation, "SendData");
  EXPECT_EQ(data.parameters.at("format"), "JPEG");
  EXPECT_EQ(data.parameters.at("datasize"), std::to_string(data.data.size()));
  EXPECT_EQ(stream.commands[3].text, std::string(kHead) +
                                         "<ivec:operation>EndJob</ivec:operation>"
                                         R"(<ivec:param_set servicetype="print">)"
                                         "<ivec:jobID>00000002</ivec:jobID></ivec:param_set></ivec:contents></cmd>");
  // One flush per command and one after the image.
  EXPECT_EQ(connection_->flushes, 5);

  // The image as rendered, JPEG-close.
  std::string error;
  const auto decoded = gfx::JpegCodec::decode(data.data.data(), data.data.size(), error);
  ASSERT_FALSE(decoded.isNull()) << error;
  ASSERT_EQ(std::tuple(decoded.width(), decoded.height()), std::tuple(page_.width, page_.height));
  double difference = 0;
  for (int y = 0; y < page_.height; ++y) {
    for (int x = 0; x < page_.width; ++x) {
      const uint32_t pixel = decoded.pixel(x, y);
      const uint8_t* want = page_.at(x, y);
      difference += std::abs(int(pixel >> 16 & 0xFF) - want[0]) + std::abs(int(pixel >> 8 & 0xFF) - want[1]) +
                    std::abs(int(pixel & 0xFF) - want[2]);
    }
  }
  // The mean absolute error per channel must stay below 6 of 255. That tolerates JPEG loss but not
  // a wrong or shifted image.
  EXPECT_LT(difference / (page_.width * page_.height * 3), 6.0);
  EXPECT_TRUE(log->contains("JPEG image ready"));
  EXPECT_TRUE(log->contains("Print postfix"));
  // Without the progress variant only the page's own steps are posted.
  EXPECT_EQ(progress_, (std::vector<double>{0.0, static_cast<double>(0.1f), 1.0}));
}

TEST_F(CanonTest, TellsThePrinterWhichPaper) {
  struct Case {
    std::optional<std::string> paper, defaultPaper;
    std::string size, type, borderless;
  };
  const Case cases[] = {
      {"default_na_letter_8.5x11in", "iso_a4_210x297mm", "na_letter_8.5x11in", "stationery", "OFF"},
      {"na_index-4x6_4x6in", "iso_a4_210x297mm", "na_index-4x6_4x6in", "photographic", "ON"},
      // No paper in the profile: the printer's default, never an empty size.
      {std::nullopt, "custom_canon_89x127mm", "custom_canon_89x127mm", "stationery", "OFF"},
      {std::nullopt, std::nullopt, "iso_a4_210x297mm", "stationery", "OFF"},
      // A stored paper id is text, never markup.
      {"x</ivec:papersize><ivec:bidi>1</ivec:bidi>", std::nullopt, "x</ivec:papersize><ivec:bidi>1</ivec:bidi>",
       "stationery", "OFF"},
  };
  // With neither paper given, the fallback under this locale is A4.
  test::ScopedEnv locale("LC_ALL", "de_DE.UTF-8");
  for (const auto& c : cases) {
    // The connection is shared by all cases, so its bytes are cleared to parse only this page.
    connection_->bytes.clear();
    ASSERT_TRUE(printPage(c.paper, c.defaultPaper));
    const auto stream = sent();
    ASSERT_EQ(stream.error, "");
    const auto& parameters = stream.commands.at(1).parameters;
    EXPECT_EQ(parameters.at("papersize"), c.size);
    EXPECT_EQ(parameters.at("papertype"), c.type);
    // Only the 4x6 photo paper is sent as photographic and borderless.
    EXPECT_EQ(parameters.at("borderlessprint"), c.borderless);
    // Exactly four parameters, the job id and the three paper ones, so the injected id cannot have
    // added a bidi element.
    EXPECT_EQ(parameters.size(), 4u);
  }
}

TEST_F(CanonTest, ReportsTheTransferInSixteenths) {
  const std::pair<std::pair<int64_t, int32_t>, std::vector<double>> cases[] = {
      {{5000, 10000}, {0.55}},
      {{624, 10000}, {0.15}},
      {{0, 0}, {0.15}},
      {{10000, 10000}, {0.95}},
  };
  for (const auto& [report, posted] : cases) {
    // Resets the progress baseline to 0.1, so every case starts from the same point and its first
    // report counts as new.
    canon_->changeProgress(0.1f);
    progress_.clear();
    // The expected values fit 0.15 plus 0.05 for each whole sixteenth sent. 5000 of 10000 is 8
    // sixteenths, giving 0.55. 624 of 10000 is under one, giving 0.15, as does a zero total.
    // Sending everything gives 0.95.
    canon_->bytesSended(report.first, report.second);
    canon_->bytesSended(report.first, report.second);  // the same step again posts nothing
    ASSERT_EQ(progress_.size(), posted.size());
    EXPECT_NEAR(progress_[0], posted[0], 1e-6);
  }

  // Over a connection with the progress variant the page climbs to 0.95.
  connection_->reportsProgress = true;
  connection_->progressChunk = 64;
  progress_.clear();
  ASSERT_TRUE(printPage());
  ASSERT_GE(progress_.size(), 5u);
  EXPECT_EQ(progress_[0], 0.0);
  EXPECT_NEAR(progress_[progress_.size() - 2], 0.95, 1e-6);
  EXPECT_EQ(progress_.back(), 1.0);
  EXPECT_TRUE(std::is_sorted(progress_.begin(), progress_.end()));
  // At most 20 values: 0 and 0.1, the 17 steps from 0.15 to 0.95, and 1.
  EXPECT_LE(progress_.size(), 2u + 17u + 1u);
}

TEST_F(CanonTest, AFailedFlushEndsThePage) {
  auto log = test::CapturingLogSink::install();
  connection_->failFlush = 2;  // after SetConfiguration
  EXPECT_FALSE(printPage());
  EXPECT_EQ(canon_->error(), "Connection error");
  // Nothing is written after the failing flush: the stream stops at SetConfiguration, with no
  // EndJob.
  EXPECT_EQ(operations(), (std::vector<std::string>{"StartJob", "SetConfiguration"}));

  // The flush after the image also says so in the log.
  connection_ = std::make_shared<MemoryConnection>();
  // The fourth flush is the one after the image data, since the SendData command itself is flushed
  // third.
  connection_->failFlush = 4;
  EXPECT_FALSE(printPage());
  EXPECT_EQ(canon_->error(), "Connection error");
  EXPECT_EQ(operations(), (std::vector<std::string>{"StartJob", "SetConfiguration", "SendData"}));
  EXPECT_TRUE(log->contains("Canon flush failed."));
}

TEST_F(CanonTest, APageWithoutAnImageSendsNothing) {
  auto log = test::CapturingLogSink::install();
  // A page source with no image makes the driver fail before it writes anything.
  source_ = std::make_shared<MemoryPageSource>(page_, nullptr);
  EXPECT_FALSE(printPage());
  EXPECT_EQ(canon_->error(), "image processing problem");
  EXPECT_TRUE(connection_->bytes.empty());
  EXPECT_TRUE(log->contains("Canon image processing problem."));
}

TEST_F(CanonTest, StopBeforeSendingSendsNothingAndAfterwardsFinishesThePage) {
  auto log = test::CapturingLogSink::install();
  // Stopping while the image is fetched ends the page before any byte is written.
  source_->onImage = [this] { canon_->stop(); };
  EXPECT_FALSE(printPage());
  EXPECT_EQ(canon_->error(), "Stopped");
  EXPECT_TRUE(connection_->bytes.empty());

  source_->onImage = nullptr;
  connection_->onWrite = [this] {
    // The guard stops only once, on the first write, so later writes do not stop it again.
    if (!canon_->stopped()) canon_->stop();
  };
  EXPECT_FALSE(printPage());
  EXPECT_EQ(canon_->error(), "Stopped");
  // A stop after bytes have gone out still closes the job with EndJob rather than cutting the
  // stream short.
  EXPECT_EQ(operations(), (std::vector<std::string>{"StartJob", "SetConfiguration", "SendData", "EndJob"}));
  EXPECT_TRUE(log->contains("Printing cancelled"));
}

}  // namespace
}  // namespace quorlane
