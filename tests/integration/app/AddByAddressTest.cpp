// A printer added by its address while the user goes on elsewhere:
// `quorlane --headless --script S` types the address of a printer whose
// check takes long (a raw printer behind a Star status question nobody
// answers, a Star printer that answers late, or nothing behind that
// question), taps Check, goes back and picks another printer on Recent
// printers. When the check ends, the screen the user is on stays and is
// told nothing, the typed printer is listed but not selected, and the next
// job goes to the printer the user picked.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "../../connectivity/discovery/TcpListener.h"
#include "connectivity/discovery/DiscoveredPrinterRecords.h"
#include "core/settings/Settings.h"
#include "integration/support/ChildProcess.h"
#include "integration/support/LoopbackServer.h"
#include "integration/support/RawJobListener.h"
#include "integration/support/StoredPrinterRun.h"
#include "integration/support/WallClockWait.h"
#include "support/FakeStarPrinter.h"
#include "support/PclRasterReader.h"
#include "support/TempDir.h"
#include "support/TestDocuments.h"

namespace quorlane {
namespace {

using namespace std::chrono_literals;
using Records = DiscoveredPrinterRecords;

// The typed printer, and the two chosen in an earlier run: Charlie still
// selected, Bravo among the recent printers.
constexpr const char* kTyped = "127.0.0.71";
constexpr const char* kBravo = "127.0.0.72";
constexpr const char* kCharlie = "127.0.0.73";

struct TypedPrinter {
  const char* name;
  bool star;          // a Star printer answers at the address; else a raw one
  const char* title;  // how the printer lists name it
  bool there = true;  // false: no printer answers at the address at all
};

void PrintTo(const TypedPrinter& printer, std::ostream* out) { *out << printer.name; }

// The check is held until the test lets it go; the document handed over
// then moves the script on. The bar names the selected printer and opens
// the printers menu.
std::string script(const std::string& typedTitle, bool listed) {
  return R"(tap "Charlie"
wait 1
tap "Wi-Fi printers"
wait 1
tap "Add printer by IP address"
wait 1
type "127.0.0.71"
tap "Check"
wait 1
tap "titlebar_back_button"
wait 1
tap "titlebar_back_button"
wait 1
tap "Recent printers" 2
wait 1
tap "Bravo"
wait 1
dump
await "Selected: 1 / 1" 90
expect "Bravo"
expect-no ")" + typedTitle + R"("
expect-no "No supported printer answered at this address."
tap "Print"
await "Printing complete" 60
wait 5
tap "titlebar_back_button"
wait 1
expect "Recent printers"
expect "Edit"
expect "Charlie"
tap "titlebar_back_button"
wait 1
tap "Wi-Fi printers"
wait 1
)" + (listed ? "expect" : "expect-no") + " \"" + typedTitle + R"("
)";
}

std::shared_ptr<HXPrinter> rawPrinter(const std::string& host, uint16_t port, const std::string& title) {
  auto printer = Records::typedAddressPrinter(host, port);
  printer->setProtocol(Records::kRawType);
  printer->setTitle(title);
  return printer;
}

class AddByAddress : public ::testing::TestWithParam<TypedPrinter> {};

TEST_P(AddByAddress, ACheckEndingAfterTheUserMovedOnLeavesTheirScreenAndTheirPrinter) {
  const TypedPrinter& typedPrinter = GetParam();
  test::TempDir run("add-by-address");
  test::RawJobListener bravo(true, kBravo);
  std::optional<test::RawJobListener> typed;
  if (typedPrinter.there) typed.emplace(true, kTyped, bravo.port());
  test::RawJobListener charlie(true, kCharlie, bravo.port());
  const uint16_t starPort = test::LoopbackServer::closedPort();
  // The raw printer's Star question: a port that takes the connection and
  // never answers, until it is closed.
  std::optional<test::TcpListener> silent;
  std::optional<test::FakeStarPrinter> star;
  if (typedPrinter.star) {
    star.emplace(kTyped, starPort);
    star->hold();
  } else {
    silent.emplace(kTyped, starPort);
    ASSERT_TRUE(silent->ok());
  }
  test::ScopedEnv settings[] = {
      {"QUORLANE_DOCUMENTS", (run.path() / "Documents").string()},
      {"QUORLANE_DISCOVERY_QUIET", "1"},
      {"QUORLANE_RAW_PORT", std::to_string(bravo.port())},
      {"QUORLANE_LPD_PORT", std::to_string(test::LoopbackServer::closedPort())},
      {"QUORLANE_STAR_PORT", std::to_string(starPort)},
      // The check stays at the Star question until the test answers or
      // closes the port, however long the user's steps take on a busy machine.
      {"QUORLANE_STAR_WAIT_SECONDS", "600"},
  };
  ASSERT_TRUE(test::storeSelectedPrinter(rawPrinter(kBravo, bravo.port(), "Bravo")));
  ASSERT_TRUE(test::storeSelectedPrinter(rawPrinter(kCharlie, bravo.port(), "Charlie")));
  Settings().setDisplayedWizardPrompt(true);

  const auto file = run.path() / "add.quorlane";
  test::writeFile(file, script(typedPrinter.title, typedPrinter.there));
  const auto log = run.path() / "quorlane.log";
  test::ChildProcess app({test::binaryDir() + "/bin/quorlane", "--headless", "--script", file.string()}, log);
  // Bravo is picked while the check still waits for its Star answer.
  ASSERT_TRUE(test::waitFor(
      [&] {
        const std::string said = test::readFile(log);
        return said.find("\nWindow (") != std::string::npos || said.find("script failed") != std::string::npos;
      },
      90s));
  ASSERT_EQ(test::readFile(log).find("script failed"), std::string::npos) << test::readFile(log);
  if (typed) {
    EXPECT_EQ(typed->connections(), 0) << "the check is still at the Star question";
  }
  if (star) {
    EXPECT_EQ(star->firmwareRequests(), 0) << "the check is still at the Star question";
    // On a busy machine the check may reach its question only now.
    ASSERT_TRUE(test::waitFor([&] { return star->statusRequests() > 0; }, 60s)) << test::readFile(log);
    star->release();
    ASSERT_TRUE(test::waitFor([&] { return star->firmwareRequests() > 0; }, 30s)) << test::readFile(log);
  } else {
    // Refused from now on, the Star question ends and the check finds the
    // raw port, or is refused there too and ends at once.
    silent->close();
    if (typed) {
      ASSERT_TRUE(test::waitFor([&] { return typed->connections() > 0; }, 30s)) << test::readFile(log);
    } else {
      std::this_thread::sleep_for(2s);
    }
  }
  std::this_thread::sleep_for(1s);
  const auto document = run.path() / "one page.pdf";
  ASSERT_TRUE(test::writeBarsPdf(document, 1));
  test::ChildProcess hand({test::binaryDir() + "/bin/quorlane", document.string()}, run.path() / "hand.log");
  EXPECT_EQ(hand.wait(60s), 0) << test::readFile(run.path() / "hand.log");
  EXPECT_EQ(app.wait(120s), 0) << test::readFile(log);

  // The job went to Bravo, a whole page; the typed printer got none.
  auto pcl = test::readPcl(bravo.bytes());
  EXPECT_EQ(pcl.error, "");
  EXPECT_EQ(pcl.pages.size(), 1u);
  if (typed) {
    EXPECT_EQ(typed->count(), 0u);
  }
  if (star) {
    EXPECT_TRUE(star->data().empty());
  }
  EXPECT_EQ(charlie.count(), 0u);
  EXPECT_EQ(Settings().selectedPrinterId(),
            std::string(kBravo) + ":" + std::to_string(bravo.port()) + "/manual-discovery");
}

INSTANTIATE_TEST_SUITE_P(EachKind, AddByAddress,
                         ::testing::Values(TypedPrinter{"Raw", false, kTyped}, TypedPrinter{"Star", true, "SM-T300"},
                                           TypedPrinter{"Nothing", false, kTyped, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorlane
