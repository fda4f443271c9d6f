// A printer chosen in an earlier run is ready as soon as the program starts:
// `quorlane --headless --script S FILE` with a stored raw printer, Print
// tapped as soon as the preview shows, and the printer receives the job.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "connectivity/discovery/DiscoveredPrinterRecords.h"
#include "core/Globals.h"
#include "core/settings/Settings.h"
#include "integration/support/ChildProcess.h"
#include "integration/support/LoopbackServer.h"
#include "printing/drivers/HXDriverLibrary.h"
#include "printing/drivers/Hplip.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXPrinterList.h"
#include "support/PclRasterReader.h"
#include "support/SourceTree.h"
#include "support/TempDir.h"
#include "support/TestDocuments.h"

namespace quorlane {
namespace {

using namespace std::chrono_literals;

// A raw port that, as a real printer does, also takes connections that
// only look whether it is there; it keeps the first one that brings data.
class RawPrinterPort {
 public:
  RawPrinterPort()
      : thread_([this] {
          while (!stop_) {
            auto peer = server_.accept(200ms);
            if (!peer.valid()) continue;
            auto bytes = peer.receiveAll(30s);
            if (bytes.empty()) continue;
            job_ = std::move(bytes);
            received_ = std::chrono::steady_clock::now();
            return;
          }
        }) {}
  ~RawPrinterPort() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  uint16_t port() const { return server_.port(); }
  // The job, once the sender hung up; empty when none came.
  const std::vector<uint8_t>& job() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return job_;
  }
  std::chrono::steady_clock::time_point received() const { return received_; }

 private:
  test::LoopbackServer server_;
  std::atomic<bool> stop_{false};
  std::vector<uint8_t> job_;
  std::chrono::steady_clock::time_point received_;
  std::thread thread_;
};

// What an earlier run left: the printer typed in by address, selected.
void storeSelectedPrinter(uint16_t port) {
  ScopedGlobals scope;
  scope.get().settings = std::make_shared<Settings>();
  auto hplip = std::make_shared<Hplip>();  // the registry holds libraries weakly
  HXDriverLibrary::registerLibrary(HXPrinter::kLibraryHplip, hplip);
  auto list = std::make_shared<HXPrinterList>();
  scope.get().printerList = list;
  auto printer = DiscoveredPrinterRecords::typedAddressPrinter("127.0.0.1", port);
  ASSERT_TRUE(DiscoveredPrinterRecords::applyDriver(*printer, std::nullopt));
  list->addPrinter(printer);
  list->setSelectedPrinter(printer);
  list->commitChanges();
}

TEST(StoredPrinter, PrintTappedRightAfterLaunchReachesTheStoredPrinter) {
  test::TempDir run("stored-printer");
  test::ScopedEnv documents("QUORLANE_DOCUMENTS", (run.path() / "Documents").string());
  test::ScopedEnv quiet("QUORLANE_DISCOVERY_QUIET", "1");
  test::ScopedEnv snmp("QUORLANE_SNMP_BROADCAST", "127.0.0.1");
  RawPrinterPort printer;
  storeSelectedPrinter(printer.port());
  Settings().setDisplayedWizardPrompt(true);

  auto document = run.path() / "one page.pdf";
  ASSERT_TRUE(test::writeBarsPdf(document, 1));
  auto script = run.path() / "print.quorlane";
  test::writeFile(script, "await \"Selected: 1 / 1\" 30\ntap \"Print\"\nawait \"Printing complete\" 30\n");
  auto output = run.path() / "quorlane.log";
  const auto launched = std::chrono::steady_clock::now();
  test::ChildProcess app({test::binaryDir() + "/bin/quorlane", "--headless", "--script",
                          script.string(), document.string()},
                         output);
  ASSERT_EQ(app.wait(120s), 0) << test::readFile(output);

  const auto& job = printer.job();
  auto pcl = test::readPcl(job);
  EXPECT_EQ(pcl.error, "");
  EXPECT_EQ(pcl.pages.size(), 1u);
  std::printf("launch to last byte: %.3f s\n",
              std::chrono::duration<double>(printer.received() - launched).count());
}

}  // namespace
}  // namespace quorlane
