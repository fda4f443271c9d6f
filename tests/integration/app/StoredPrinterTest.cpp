// A printer chosen in an earlier run is ready as soon as the program starts:
// `quorlane --headless --script S FILE` with a stored raw printer, Print
// tapped as soon as the preview shows, and the printer receives the job; a
// printer that drops the job fails it, a slow one that keeps reading gets
// the whole of it.

#include <gtest/gtest.h>

#include <sys/ioctl.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "connectivity/discovery/DiscoveredPrinterRecords.h"
#include "integration/support/LoopbackServer.h"
#include "integration/support/StoredPrinterRun.h"
#include "support/FakeBjnpPrinter.h"
#include "support/FakeHttpServer.h"
#include "support/FakeWsdPrinter.h"
#include "support/PclRasterReader.h"
#include "support/TempDir.h"
#include "support/TestDocuments.h"

namespace quorlane {
namespace {

using namespace std::chrono_literals;

// A raw port that, as a real printer does, also takes connections that
// only look whether it is there: the job is the first one that brings data,
// and `take` reads it (given its first bytes) the way the printer at hand
// does. By default it reads until the sender hangs up.
class RawPrinterPort {
 public:
  using Take = std::function<std::vector<uint8_t>(test::Peer&, std::vector<uint8_t> first)>;

  explicit RawPrinterPort(Take take = readToTheEnd)
      : take_(std::move(take)), thread_([this] {
          while (!stop_) {
            auto peer = server_.accept(200ms);
            if (!peer.valid()) continue;
            auto first = peer.receive(30s, 1000);
            if (first.empty()) continue;
            job_ = take_(peer, std::move(first));
            received_ = std::chrono::steady_clock::now();
            return;
          }
        }) {}
  ~RawPrinterPort() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  uint16_t port() const { return server_.port(); }
  // The job as the printer took it, once it is done; empty when none came.
  const std::vector<uint8_t>& job() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return job_;
  }
  std::chrono::steady_clock::time_point received() const { return received_; }

  static std::vector<uint8_t> readToTheEnd(test::Peer& peer, std::vector<uint8_t> job) {
    auto rest = peer.receiveAll(30s);
    job.insert(job.end(), rest.begin(), rest.end());
    return job;
  }

 private:
  Take take_;
  test::LoopbackServer server_;
  std::atomic<bool> stop_{false};
  std::vector<uint8_t> job_;
  std::chrono::steady_clock::time_point received_;
  std::thread thread_;  // last: it uses the members above
};

// Pages of the slow printer's job: a few MB, more than the socket buffers
// on both sides hold.
constexpr int kSlowJobPages = 6;

// One run of `quorlane --headless --script` (on `document`, when there is
// one) with the raw printer at `port` stored and selected; answers the exit
// status and leaves the program's output in `log`.
int runWithStoredPrinter(const test::TempDir& run, uint16_t port, const std::string& script, std::string& log,
                         const std::optional<std::filesystem::path>& document = std::nullopt,
                         const std::vector<std::string>& options = {}) {
  test::ScopedEnv documents("QUORLANE_DOCUMENTS", (run.path() / "Documents").string());
  test::ScopedEnv quiet("QUORLANE_DISCOVERY_QUIET", "1");
  test::ScopedEnv snmp("QUORLANE_SNMP_BROADCAST", "127.0.0.1");
  if (!test::storeSelectedPrinter(DiscoveredPrinterRecords::typedAddressPrinter("127.0.0.1", port))) return -1;
  return test::runScript(run, document, script, log, options);
}

// The same on `pages` pages of bars (or noise).
int printWithStoredPrinter(const test::TempDir& run, uint16_t port, int pages, const std::string& script,
                           std::string& log, bool noise = false, const std::vector<std::string>& options = {}) {
  auto document = run.path() / "bars.pdf";
  if (!(noise ? test::writeNoisePdf(document, pages) : test::writeBarsPdf(document, pages))) return -1;
  return runWithStoredPrinter(run, port, script, log, document, options);
}

TEST(StoredPrinter, PrintTappedRightAfterLaunchReachesTheStoredPrinter) {
  test::TempDir run("stored-printer");
  RawPrinterPort printer;
  const auto launched = std::chrono::steady_clock::now();
  std::string log;
  ASSERT_EQ(printWithStoredPrinter(run, printer.port(), 1,
                                   "await \"Selected: 1 / 1\" 30\ntap \"Print\"\nawait \"Printing complete\" 30\n",
                                   log),
            0)
      << log;

  const auto& job = printer.job();
  auto pcl = test::readPcl(job);
  EXPECT_EQ(pcl.error, "");
  EXPECT_EQ(pcl.pages.size(), 1u);
  std::printf("launch to last byte: %.3f s\n",
              std::chrono::duration<double>(printer.received() - launched).count());
}

// A stored WS-Print or BJNP printer, which only its own kind of discovery
// finds, is looked at directly at launch as the others are: Print tapped at
// once waits for that look and the job reaches the printer.
TEST(StoredPrinter, StoredWsPrintAndBjnpPrintersAreLookedAtBeforePrintIsTold) {
  constexpr const char* kPrintAtOnce = "await \"Selected: 1 / 1\" 30\ntap \"Print\"\nawait \"Printing complete\" 60\n";
  auto stored = [](const std::string& id, const std::string& address, int32_t discovery, const std::string& protocol) {
    auto printer = std::make_shared<HXPrinter>();
    printer->setType(HXPrinter::kTypeWiFi);
    printer->setTitle("Stored printer");
    printer->setPublicId(id);
    printer->setAddress(address);
    printer->setDiscovery(discovery);
    printer->setProtocol(protocol);
    printer->setHasLandscape(true);
    return printer;
  };
  // Stores the printer as the selected one and runs the program, which
  // prints as soon as the preview shows; empty when that ended well, else
  // what the program said.
  auto printAtOnce = [&](const std::shared_ptr<HXPrinter>& printer) -> std::string {
    test::TempDir run("stored-direct-check");
    test::ScopedEnv documents("QUORLANE_DOCUMENTS", (run.path() / "Documents").string());
    test::ScopedEnv quiet("QUORLANE_DISCOVERY_QUIET", "1");
    test::ScopedEnv snmp("QUORLANE_SNMP_BROADCAST", "127.0.0.1");
    if (!test::storeSelectedPrinter(printer, "HP LaserJet 400")) return "the driver refused the printer";
    auto document = run.path() / "bars.pdf";
    if (!test::writeBarsPdf(document, 1)) return "no document";
    std::string log;
    return test::runScript(run, document, kPrintAtOnce, log) == 0 ? std::string() : log;
  };
  {
    SCOPED_TRACE("WS-Print");
    test::FakeWsdPrinter device;
    EXPECT_EQ(printAtOnce(stored("urn:uuid:printer-1", device.printServiceUrl(), HXPrinter::kDiscoveryWsd, "WSD/WPRT")),
              "");
    const auto requests = device.requests();
    const bool uploaded = std::any_of(requests.begin(), requests.end(), [](const auto& request) {
      return request.header("Content-Type").value_or("").starts_with("multipart/related");
    });
    EXPECT_TRUE(uploaded) << "the document reached the printer";
  }
  {
    SCOPED_TRACE("BJNP");
    test::FakeBjnpPrinter printer;
    test::ScopedEnv bjnp("QUORLANE_BJNP_PORT", std::to_string(printer.port()));
    test::ScopedEnv broadcast("QUORLANE_BJNP_BROADCAST", "127.0.0.9");
    EXPECT_EQ(printAtOnce(stored(printer.address() + "/(null)", printer.address(), HXPrinter::kDiscoveryBjnp, "BJNP")),
              "");
    EXPECT_FALSE(printer.seen().document.empty()) << "the document reached the printer";
  }
}

// Written is not printed: a printer that is busy, out of paper or switching
// off takes the first bytes and drops the connection, and loopback buffers
// take the rest of the page long before it does.
TEST(StoredPrinter, APrinterThatDropsTheJobFailsIt) {
  test::TempDir run("dropped-job");
  RawPrinterPort printer([](test::Peer& peer, std::vector<uint8_t> job) {
    auto rest = peer.receiveExactly(1000 - job.size());
    job.insert(job.end(), rest.begin(), rest.end());
    // Lets the sender hand over the whole page, then drops it unread.
    for (int queued = -1, now = 0; ioctl(peer.fd(), FIONREAD, &now) == 0 && now != queued; queued = now) {
      std::this_thread::sleep_for(300ms);
    }
    peer.close();
    return job;
  });
  std::string log;
  ASSERT_EQ(printWithStoredPrinter(run, printer.port(), 1,
                                   "await \"Selected: 1 / 1\" 30\n"
                                   "tap \"Print\"\n"
                                   "await \"Connection error\" 30\n"
                                   "expect-no \"Printing complete\"\n",
                                   log),
            0)
      << log;
  EXPECT_EQ(printer.job().size(), 1000u);
}

// A printer that reads 100 KB a second and stops for 3 seconds halfway,
// as a busy printer does, is slow but never silent for long.
TEST(StoredPrinter, ASlowPrinterThatKeepsReadingGetsTheWholeJob) {
  test::TempDir run("slow-printer");
  RawPrinterPort printer([](test::Peer& peer, std::vector<uint8_t> job) {
    constexpr size_t kPerTenth = 10 * 1000;
    bool paused = false;
    auto next = std::chrono::steady_clock::now();
    for (;;) {
      if (!paused && job.size() > 500'000) {
        paused = true;
        std::this_thread::sleep_for(3s);
        next = std::chrono::steady_clock::now();
      }
      next += 100ms;
      std::this_thread::sleep_until(next);
      auto part = peer.receiveExactly(kPerTenth, 30s);
      job.insert(job.end(), part.begin(), part.end());
      if (part.size() < kPerTenth) return job;
    }
  });
  std::string log;
  ASSERT_EQ(printWithStoredPrinter(run, printer.port(), kSlowJobPages,
                                   "await \"Selected: " + std::to_string(kSlowJobPages) + " / " +
                                       std::to_string(kSlowJobPages) + "\" 30\n"
                                       "tap \"Print\"\n"
                                       "await \"Printing complete\" 200\n",
                                   log, true),
            0)
      << log;
  auto pcl = test::readPcl(printer.job());
  EXPECT_EQ(pcl.error, "");
  EXPECT_EQ(pcl.pages.size(), size_t(kSlowJobPages));
  EXPECT_GT(printer.job().size(), size_t(1) << 20) << "a job of a few MB";
  std::printf("slow printer took %zu bytes\n", printer.job().size());
}

// The frame that a script's `dump` gave the first view of `className` showing
// `text` (any view of that class when empty), as x, y, width, height.
std::optional<std::array<double, 4>> dumpedFrame(const std::string& log, const std::string& className,
                                                 const std::string& text = "") {
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string shown;
    words >> shown;
    if (shown != className) continue;
    if (!text.empty() && line.find("\"" + text + "\"") == std::string::npos) continue;
    std::array<double, 4> frame{};
    if (std::sscanf(line.c_str() + line.find('('), "(%lf, %lf, %lf, %lf)", &frame[0], &frame[1], &frame[2],
                    &frame[3]) == 4) {
      return frame;
    }
  }
  return std::nullopt;
}

// The tablet turned while a print setting is open over the preview: back on
// the preview, the settings, the strip and Print are laid out for the
// orientation the tablet has now, and Print sends the page to the printer.
TEST(StoredPrinter, APreviewTurnedUnderASettingIsLaidOutForTheTurnAndPrints) {
  const struct {
    const char* name;
    std::string before;  // the tablet starts in landscape
    std::string turn;
    double width;
    bool column;  // the settings in a column at the left
  } cases[] = {
      {"landscape to portrait", "", "rotate portrait", 768, false},
      {"portrait to landscape", "rotate portrait\nwait 1\n", "rotate landscape", 1024, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir run("turned-preview");
    RawPrinterPort printer;
    std::string log;
    EXPECT_EQ(printWithStoredPrinter(run, printer.port(), 1,
                                     c.before + "await \"Selected: 1 / 1\" 30\n"
                                     "tap \"Paper\"\n"
                                     "wait 1\n" + c.turn + "\n"
                                     "wait 1\n"
                                     "tap \"titlebar_back_button\"\n"
                                     "wait 1\n"
                                     "dump\n"
                                     "tap \"Print\"\n"
                                     "await \"Printing complete\" 30\n",
                                     log, false, {"--tablet"}),
              0)
        << log;
    auto settings = dumpedFrame(log, "TableView");
    auto print = dumpedFrame(log, "TopbarGraphicButton", "Print");
    ASSERT_TRUE(settings && print) << log;
    EXPECT_EQ((*settings)[0], 0);
    EXPECT_EQ((*settings)[2], c.column ? 256 : c.width) << "the settings' width";
    EXPECT_GE((*print)[0], c.column ? 256 : 0);
    EXPECT_LE((*print)[0] + (*print)[2], c.width) << "Print is on the screen";
    auto pcl = test::readPcl(printer.job());
    EXPECT_EQ(pcl.error, "");
    EXPECT_EQ(pcl.pages.size(), 1u);
  }
}

// A web page whose Print is tapped while it is still on its way prints once
// it has loaded, every page with its ink: typed into the browser from the
// first screen, and opened as a file whose pages a slow script writes.
struct SlowPageCase {
  const char* name;
  bool openedFile;
};

class WebPagePrintedWhileLoading : public ::testing::TestWithParam<SlowPageCase> {};

TEST_P(WebPagePrintedWhileLoading, PrintsEveryPageOnceLoaded) {
  // Three pages of black, each answer held back for 3 s.
  const std::string pages = "<div style='height:400px;background:#000;break-after:page'></div>"
                            "<div style='height:400px;background:#000;break-after:page'></div>"
                            "<div style='height:400px;background:#000'></div>";
  test::FakeHttpServer server([&](const test::FakeHttpRequest& request) {
    std::this_thread::sleep_for(3s);
    if (request.path() == "/pages.js") {
      return test::FakeHttpResponse{200, "text/javascript", "document.write(\"" + pages + "\");"};
    }
    return test::FakeHttpResponse{200, "text/html; charset=utf-8", "<title>Slow</title>" + pages};
  });
  test::TempDir run("slow-web-page");
  RawPrinterPort printer;
  const std::string thenPrint = "tap \"Print\"\n"
                                "await \"Selected: 3 / 3\" 30\n"
                                "tap \"Print\"\n"
                                "await \"Printing complete\" 60\n";
  std::string log;
  if (GetParam().openedFile) {
    auto page = run.path() / "page.html";
    test::writeFile(page, "<title>Notes</title><script src='http://" + server.address() + "/pages.js'></script>");
    ASSERT_EQ(runWithStoredPrinter(run, printer.port(), "await \"internet.address\" 30\n" + thenPrint, log, page), 0)
        << log;
  } else {
    ASSERT_EQ(runWithStoredPrinter(run, printer.port(),
                                   "tap \"Web pages\"\n"
                                   "tap \"internet.address\"\n"
                                   "type \"http://" + server.address() + "/slow.html\"\n"
                                   "return\n" + thenPrint,
                                   log),
              0)
        << log;
  }

  auto pcl = test::readPcl(printer.job());
  EXPECT_EQ(pcl.error, "");
  ASSERT_EQ(pcl.pages.size(), 3u);
  for (const auto& page : pcl.pages) {
    const auto ink = std::count(page.pixels.begin(), page.pixels.end(), 1);
    EXPECT_GT(double(ink) / double(page.pixels.size()), 0.2) << "a black block of the page";
  }
}

INSTANTIATE_TEST_SUITE_P(Entries, WebPagePrintedWhileLoading,
                         ::testing::Values(SlowPageCase{"TypedAddress", false}, SlowPageCase{"OpenedFile", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorlane
