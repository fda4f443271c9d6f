#include "printing/drivers/Gutenprint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <set>

#include "printing/drivers/GutenprintPage.h"
#include "printing/model/HXBin.h"
#include "printing/model/HXPaper.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXProfile.h"
#include "support/PclRasterReader.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

constexpr const char* kPcl5eDriver = "Generic PCL 5e Printer,0,pcl-g_5e";
constexpr const char* kInkjetDriver = "Epson Stylus C80,0,escp2-c80";

// A page whose top-left fifth (in both directions) is black and the rest
// white; it records what was asked of it.
class MemoryPageSource : public DriverPageSource {
 public:
  MemoryPageSource(int32_t width, int32_t height) : width_(width), height_(height) {}

  void getPageWidth(int32_t& width, int32_t& height) override {
    width = width_;
    height = height_;
  }
  void populatePageData(uint8_t* buffer, int32_t row, int32_t colorMode) override {
    ++rows;
    modes.insert(colorMode);
    if (onRow) onRow(row);
    for (int32_t x = 0; x < width_; ++x) {
      const bool black = x < width_ / 5 && row < height_ / 5;
      if (colorMode == kColorModeGrey) {
        buffer[x] = black ? 255 : 0;
      } else {
        std::fill_n(buffer + 3 * x, 3, black ? 0 : 255);
      }
    }
  }
  std::shared_ptr<gfx::Image> getUIImage() override { return nullptr; }

  int rows = 0;
  std::set<int32_t> modes;
  std::function<void(int32_t)> onRow;

 private:
  int32_t width_;
  int32_t height_;
};

class MemoryConnection : public DriverConnection {
 public:
  void writeBuffered(std::span<const uint8_t> bytes) override { data.append(bytes.begin(), bytes.end()); }
  bool flush() override {
    ++flushes;
    return flushSucceeds;
  }

  std::string data;
  int flushes = 0;
  bool flushSucceeds = true;
};

std::shared_ptr<HXPaper> paperNamed(const HXPrinter& printer, const std::string& name) {
  for (const auto& paper : printer.papers()) {
    if (paper->serverId() == name) return paper;
  }
  return nullptr;
}

class GutenprintTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    adapter_ = std::make_shared<Gutenprint>();
    HXDriverLibrary::registerLibrary(HXPrinter::kLibraryGutenprint, adapter_);
  }
  static void TearDownTestSuite() { adapter_.reset(); }

  // A printer on `driver` with its details filled and a profile on `paper`.
  static std::shared_ptr<HXPrinter> printerFor(const std::string& driver, const std::string& paper, int64_t color,
                                               std::optional<std::string> quality = std::nullopt) {
    auto printer = std::make_shared<HXPrinter>();
    printer->setDriver(driver);
    EXPECT_TRUE(adapter_->setDriverDetails(*printer));
    auto profile = std::make_shared<HXProfile>();
    profile->setDriver(driver);
    profile->setPaper(paperNamed(*printer, paper));
    profile->setColor(color);
    profile->setQuality(std::move(quality));
    printer->setProfile(profile);
    return printer;
  }

  // Converts one page and clears the job's references again, as a sender does.
  static bool printPage(const std::shared_ptr<HXPrinter>& printer, const std::shared_ptr<MemoryPageSource>& source,
                        const std::shared_ptr<MemoryConnection>& connection) {
    adapter_->setPrinter(printer->snapshot());
    adapter_->setPageSource(source);
    adapter_->setConnection(connection);
    const bool printed = adapter_->print();
    adapter_->setPageSource({});
    adapter_->setConnection(nullptr);
    adapter_->setPrinter(nullptr);
    return printed;
  }

  static std::shared_ptr<Gutenprint> adapter_;
};

std::shared_ptr<Gutenprint> GutenprintTest::adapter_;

TEST_F(GutenprintTest, ModelTextsResolveByLongNameIgnoringCase) {
  struct Case {
    std::string model;
    std::optional<std::string> driver;
  };
  const Case cases[] = {
      {"Generic PCL 5e Printer", kPcl5eDriver},
      {"GENERIC pcl 5E printer", kPcl5eDriver},
      {"Generic PCL 5e Printer Plus", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(adapter_->findDriver(c.model), c.driver) << c.model;

  // Model resolution reaches this adapter when the maker has none of its own.
  EXPECT_EQ(HXDriverLibrary::driverForModel("Epson Stylus C80"), kInkjetDriver);
}

TEST_F(GutenprintTest, PopulateDriversOffersEveryModelInLibraryOrder) {
  std::vector<std::string> drivers{"kept"};
  adapter_->populateDrivers(drivers);
  ASSERT_GT(drivers.size(), 1000u);
  EXPECT_EQ(drivers.front(), "kept");
  for (size_t i = 1; i < drivers.size(); ++i) {
    ASSERT_EQ(HXPrinter::driverLibrary(drivers[i]), HXPrinter::kLibraryGutenprint) << drivers[i];
    // Each entry is what findDriver answers for its own title, so the list
    // has no two models of one name and keeps the library's order.
    ASSERT_EQ(adapter_->findDriver(*HXPrinter::driverTitle(drivers[i])), drivers[i]);
  }
  EXPECT_NE(std::find(drivers.begin(), drivers.end(), kPcl5eDriver), drivers.end());
}

TEST_F(GutenprintTest, DriverDetailsFillPapersTraysQualitiesAndColour) {
  test::ScopedEnv locale("LC_ALL", "de_DE.UTF-8");
  HXPrinter printer;
  printer.setDriver(kPcl5eDriver);
  printer.papers().push_back(std::make_shared<HXPaper>());  // replaced, not appended to
  printer.qualities()["stale"] = "Stale";
  ASSERT_TRUE(adapter_->setDriverDetails(printer));

  auto a4 = paperNamed(printer, "A4");
  ASSERT_NE(a4, nullptr);
  EXPECT_EQ(a4->title(), "A4");
  EXPECT_EQ(a4->width(), 2099);  // 595 pt
  EXPECT_EQ(a4->height(), 2970);  // 842 pt
  EXPECT_FALSE(a4->custom());
  EXPECT_EQ(printer.defaultPaperId(), "A4");
  EXPECT_TRUE(std::all_of(printer.papers().begin(), printer.papers().end(),
                          [](const auto& paper) { return paper->serverId().has_value(); }));

  ASSERT_FALSE(printer.bins().empty());
  EXPECT_EQ(printer.bins().front()->serverId(), "Standard");
  EXPECT_EQ(printer.qualities().count("stale"), 0u);
  EXPECT_EQ(printer.qualities()["Draft"], "Draft");
  EXPECT_FALSE(printer.hasColor());

  HXPrinter inkjet;
  inkjet.setDriver(kInkjetDriver);
  ASSERT_TRUE(adapter_->setDriverDetails(inkjet));
  EXPECT_TRUE(inkjet.hasColor());
}

TEST_F(GutenprintTest, DefaultPaperFollowsTheLocale) {
  const std::pair<const char*, const char*> cases[] = {{"en_US.UTF-8", "Letter"}, {"en_GB.UTF-8", "A4"}};
  for (const auto& [locale, paper] : cases) {
    test::ScopedEnv environment("LC_ALL", locale);
    HXPrinter printer;
    printer.setDriver(kPcl5eDriver);
    ASSERT_TRUE(adapter_->setDriverDetails(printer));
    EXPECT_EQ(printer.defaultPaperId(), paper) << locale;
  }
}

TEST_F(GutenprintTest, PapersWithoutAFixedSizeAreCustom) {
  HXPrinter printer;
  printer.setDriver("Canon BJC-50,0,bjc-50");
  ASSERT_TRUE(adapter_->setDriverDetails(printer));
  auto custom = paperNamed(printer, "Custom");
  ASSERT_NE(custom, nullptr);
  EXPECT_TRUE(custom->custom());
  EXPECT_EQ(custom->width(), 0);
}

TEST_F(GutenprintTest, UnknownDriverLeavesThePrinterAsItWas) {
  auto printer = std::make_shared<HXPrinter>();
  printer->setDriver("Nothing,0,no-such-driver");
  printer->papers().push_back(std::make_shared<HXPaper>());
  EXPECT_FALSE(adapter_->setDriverDetails(*printer));
  EXPECT_EQ(printer->papers().size(), 1u);

  auto connection = std::make_shared<MemoryConnection>();
  EXPECT_FALSE(printPage(printer, std::make_shared<MemoryPageSource>(10, 10), connection));
  EXPECT_EQ(adapter_->error(), std::nullopt);
  EXPECT_TRUE(connection->data.empty());
}

TEST_F(GutenprintTest, JobSettingsFollowTheProfile) {
  auto printer = printerFor(kPcl5eDriver, "A4", 0);
  auto settings = Gutenprint::jobSettings(*printer, "pcl-g_5e");
  EXPECT_EQ(settings.pageSize, "A4");
  EXPECT_EQ(settings.printingMode, "BW");
  EXPECT_EQ(settings.inputImageType, "Grayscale");
  EXPECT_EQ(settings.pageWidth, std::nullopt);

  // A custom paper gives its size in whole points.
  auto custom = std::make_shared<HXPaper>();
  custom->setServerId("Custom");
  custom->setCustom(true);
  printer->profile()->setPaper(custom);
  printer->profile()->setCustomWidth(2100);
  printer->profile()->setCustomHeight(2970);
  printer->profile()->setColor(2);
  printer->profile()->setQuality("High");
  settings = Gutenprint::jobSettings(*printer, "pcl-g_5e");
  EXPECT_EQ(settings.pageWidth, 595);
  EXPECT_EQ(settings.pageHeight, 841);
  EXPECT_EQ(settings.printingMode, "Color");
  EXPECT_EQ(settings.inputImageType, "RGB");
  EXPECT_EQ(settings.quality, "High");

  // Without a profile paper, the locale's paper the page was laid out on:
  // by name when the printer offers it, else by its size; a custom paper of
  // no size is laid out on it too.
  struct Case {
    const char* locale;
    std::string name;
    int width, height;
  };
  auto papers = printer->papers();
  for (const Case& c : {Case{"en_US.UTF-8", "Letter", 612, 790}, Case{"de_DE.UTF-8", "A4", 595, 841}}) {
    SCOPED_TRACE(c.locale);
    test::ScopedEnv locale("LC_ALL", c.locale);
    printer->papers() = papers;
    printer->profile()->setPaper(nullptr);
    EXPECT_EQ(Gutenprint::jobSettings(*printer, "pcl-g_5e").pageSize, c.name);
    printer->papers().clear();
    settings = Gutenprint::jobSettings(*printer, "pcl-g_5e");
    EXPECT_EQ(settings.pageSize, std::nullopt);
    EXPECT_EQ(settings.pageWidth, c.width);
    EXPECT_EQ(settings.pageHeight, c.height);
    printer->profile()->setPaper(custom);
    printer->profile()->setCustomWidth(0);
    EXPECT_EQ(Gutenprint::jobSettings(*printer, "pcl-g_5e").pageWidth, c.width);
  }
}

TEST_F(GutenprintTest, MonochromePageBecomesPclOfThePrintableArea) {
  auto printer = printerFor(kPcl5eDriver, "A4", 0);
  auto source = std::make_shared<MemoryPageSource>(500, 700);
  auto connection = std::make_shared<MemoryConnection>();
  ASSERT_TRUE(printPage(printer, source, connection)) << adapter_->error().value_or("");
  EXPECT_EQ(source->modes, std::set<int32_t>{DriverPageSource::kColorModeGrey});
  EXPECT_EQ(connection->flushes, 1);

  auto pcl = test::readPcl(std::vector<uint8_t>(connection->data.begin(), connection->data.end()));
  ASSERT_EQ(pcl.error, "");
  ASSERT_EQ(pcl.pages.size(), 1u);
  const auto& page = pcl.pages.front();
  EXPECT_EQ(page.pageSizeCode, 26);  // A4
  EXPECT_EQ(page.resolution, 300);
  EXPECT_FALSE(page.color);
  // The printable part of A4 (2480 x 3508 dots) less the driver's margins.
  EXPECT_GT(page.rasterWidth, 2300);
  EXPECT_LE(page.rasterWidth, 2480);
  EXPECT_GT(page.rasterHeight, 3300);
  EXPECT_LE(page.rasterHeight, 3508);

  // The black fifth of the image is one solid fifth of the raster, at the
  // left edge of the logical page.
  int left = page.width, top = page.height, right = -1, bottom = -1;
  long black = 0;
  for (int y = 0; y < page.height; ++y) {
    for (int x = 0; x < page.width; ++x) {
      if (!page.black(x, y)) continue;
      ++black;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  ASSERT_GT(black, 0);
  EXPECT_EQ(left, page.logicalOffset);
  EXPECT_NEAR(right - left + 1, page.rasterWidth / 5, 2);
  EXPECT_NEAR(bottom - top + 1, page.rasterHeight / 5, 2);
  EXPECT_EQ(black, static_cast<long>(right - left + 1) * (bottom - top + 1));
}

TEST_F(GutenprintTest, ColourPageAsksForRgbRows) {
  auto printer = printerFor(kInkjetDriver, "w288h432", 2, "Draft");
  auto source = std::make_shared<MemoryPageSource>(120, 180);
  auto connection = std::make_shared<MemoryConnection>();
  ASSERT_TRUE(printPage(printer, source, connection)) << adapter_->error().value_or("");
  EXPECT_EQ(source->modes, std::set<int32_t>{DriverPageSource::kColorModeRGB});
  EXPECT_EQ(source->rows, 180);
  EXPECT_FALSE(connection->data.empty());
}

TEST_F(GutenprintTest, StopMidPageEndsWithStoppedAndNoFurtherOutput) {
  auto printer = printerFor(kPcl5eDriver, "A4", 0);
  auto source = std::make_shared<MemoryPageSource>(500, 700);
  auto connection = std::make_shared<MemoryConnection>();
  size_t bytesAtStop = 0;
  source->onRow = [&](int32_t row) {
    if (row != 100) return;
    adapter_->stop();
    bytesAtStop = connection->data.size();
  };
  EXPECT_FALSE(printPage(printer, source, connection));
  EXPECT_EQ(adapter_->error(), "Stopped");
  EXPECT_EQ(source->rows, 101);
  EXPECT_EQ(connection->data.size(), bytesAtStop);

  // The next page starts afresh.
  source->onRow = nullptr;
  EXPECT_TRUE(printPage(printer, source, connection));
  EXPECT_EQ(adapter_->error(), std::nullopt);
}

// The driver screens ask for printer details on the main thread while a page
// converts on its own thread; the library must not be entered twice at once.
TEST_F(GutenprintTest, DriverDetailsWaitForTheRunningPage) {
  auto printer = printerFor(kPcl5eDriver, "A4", 0);
  auto source = std::make_shared<MemoryPageSource>(50, 70);
  std::future<bool> details;
  bool finishedDuringPage = true;
  source->onRow = [&](int32_t row) {
    if (row != 10) return;
    details = std::async(std::launch::async, [] {
      HXPrinter other;
      other.setDriver(kInkjetDriver);
      return adapter_->setDriverDetails(other);
    });
    finishedDuringPage = details.wait_for(std::chrono::milliseconds(100)) == std::future_status::ready;
  };
  EXPECT_TRUE(printPage(printer, source, std::make_shared<MemoryConnection>()));
  EXPECT_FALSE(finishedDuringPage);
  ASSERT_TRUE(details.valid());
  EXPECT_TRUE(details.get());
}

TEST_F(GutenprintTest, FailuresAnswerNoWithAText) {
  // The library refuses colour on a monochrome driver and says why.
  auto mono = printerFor(kPcl5eDriver, "A4", 2);
  auto connection = std::make_shared<MemoryConnection>();
  EXPECT_FALSE(printPage(mono, std::make_shared<MemoryPageSource>(50, 70), connection));
  ASSERT_TRUE(adapter_->error().has_value());
  EXPECT_NE(adapter_->error()->find("PrintingMode"), std::string::npos) << *adapter_->error();
  EXPECT_NE(adapter_->error()->back(), '\n');
  EXPECT_TRUE(connection->data.empty());

  // Bytes that never reach the printer fail the page.
  auto printer = printerFor(kPcl5eDriver, "A4", 0);
  connection->flushSucceeds = false;
  EXPECT_FALSE(printPage(printer, std::make_shared<MemoryPageSource>(50, 70), connection));
  EXPECT_EQ(adapter_->error(), "Could not send the page to the printer");

  // So does a page with no connection to write to.
  EXPECT_FALSE(printPage(printer, std::make_shared<MemoryPageSource>(50, 70), nullptr));
}

TEST_F(GutenprintTest, ADriverWithoutPapersPrintsOnTheLaidOutPage) {
  // The PostScript drivers offer no papers; their default page has no size.
  const std::string driver = "PostScript Level 2,0,ps2";
  auto printer = std::make_shared<HXPrinter>();
  printer->setDriver(driver);
  ASSERT_TRUE(adapter_->setDriverDetails(*printer));
  ASSERT_TRUE(printer->papers().empty());
  auto profile = std::make_shared<HXProfile>();
  profile->setDriver(driver);
  printer->setProfile(profile);
  auto connection = std::make_shared<MemoryConnection>();
  ASSERT_TRUE(printPage(printer, std::make_shared<MemoryPageSource>(500, 700), connection))
      << adapter_->error().value_or("");
  // The page gets the locale's paper (Letter or A4), room for the whole image.
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  auto box = connection->data.find("%%BoundingBox:");
  ASSERT_NE(box, std::string::npos);
  ASSERT_EQ(std::sscanf(connection->data.c_str() + box, "%%%%BoundingBox: %f %f %f %f", &x0, &y0, &x1, &y1), 4);
  EXPECT_GT(x1 - x0, 500);
  EXPECT_GT(y1 - y0, 650);

  // Asked without any size, the library has no printable area: the page
  // fails with a text instead of printing a blank sheet.
  struct Client : GutenprintJobClient {
    int imageWidth() override { return 10; }
    int imageHeight() override { return 10; }
    bool fillRow(uint8_t* data, size_t limit, int) override {
      std::fill_n(data, limit, 0);
      return true;
    }
    void output(const char*, size_t count) override { written += count; }
    void libraryError(const std::string&) override {}
    size_t written = 0;
  } client;
  GutenprintLibrary::JobSettings unsized{"ps2", std::nullopt, std::nullopt, std::nullopt, "BW", "Grayscale",
                                         std::nullopt};
  EXPECT_EQ(GutenprintLibrary::shared().print(unsized, client), GutenprintLibrary::JobResult::NoPrintableArea);
  EXPECT_EQ(client.written, 0u);
}

// A page the library gives up on is a failed page, never a printed one.
TEST_F(GutenprintTest, AbortedPageIsAFailedJob) {
  struct AbortingClient : GutenprintJobClient {
    int imageWidth() override { return 40; }
    int imageHeight() override { return 40; }
    bool fillRow(uint8_t* data, size_t byteLimit, int row) override {
      std::fill_n(data, byteLimit, 0);
      return row < 5;
    }
    void output(const char*, size_t) override {}
    void libraryError(const std::string&) override {}
  } client;
  auto printer = printerFor(kPcl5eDriver, "A4", 0);
  EXPECT_EQ(GutenprintLibrary::shared().print(Gutenprint::jobSettings(*printer, "pcl-g_5e"), client),
            GutenprintLibrary::JobResult::Failed);
}

// The library sizes each row; the page source writes 1 or 3 bytes per pixel,
// so any other size must abort the page instead of overrunning the buffer.
TEST_F(GutenprintTest, RowsOfAnUnexpectedSizeAbortThePage) {
  auto source = std::make_shared<MemoryPageSource>(10, 4);
  struct Case {
    size_t byteLimit;
    bool filled;
    std::optional<int32_t> mode;
  };
  const Case cases[] = {
      {10, true, DriverPageSource::kColorModeGrey},
      {30, true, DriverPageSource::kColorModeRGB},
      {40, true, DriverPageSource::kColorModeRGB},
      {20, false, std::nullopt},
      {9, false, std::nullopt},
  };
  for (const Case& c : cases) {
    source->modes.clear();
    GutenprintPage page(*adapter_, source, nullptr);
    std::vector<uint8_t> row(c.byteLimit);
    EXPECT_EQ(page.fillRow(row.data(), row.size(), 0), c.filled) << c.byteLimit;
    EXPECT_EQ(page.rowRejected(), !c.filled) << c.byteLimit;
    EXPECT_EQ(source->modes, c.mode ? std::set<int32_t>{*c.mode} : std::set<int32_t>{}) << c.byteLimit;
  }
}

}  // namespace
}  // namespace quorlane
