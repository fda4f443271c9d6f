// The application as a user runs it: `quorlane --headless --script S FILE`
// opens a PDF, picks the IPP printer that avahi advertises from the Wi-Fi
// list, prints with a page left out, and the printer receives the document;
// on the phone and on the tablet. An LPD printer picked the same way keeps
// the queue it announced when the program starts again, and two queues of
// one server are two printers, the chosen one staying chosen.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "core/settings/Settings.h"
#include "integration/support/AvahiPeer.h"
#include "integration/support/ChildProcess.h"
#include "integration/support/PeerProcess.h"
#include "support/PclRasterReader.h"
#include "support/SourceTree.h"
#include "support/TempDir.h"
#include "support/TestDocuments.h"

namespace quorlane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The avahi-daemon first: the printer announces itself through its bus.
const auto* const avahi = ::testing::AddGlobalTestEnvironment(new test::AvahiPeer);
// A PCL printer of a model that resolves to a built-in driver.
test::PeerEnvironment* const ippPrinter = test::PeerEnvironment::add(
    "ippeveprinter.sh", {"application/vnd.hp-PCL", "HP", "HP LaserJet 400"});

// The user's steps. The hub is a navigation of its own over the preview: on
// the phone the Wi-Fi list is pushed onto it, so two steps back close it; on
// the tablet the list is the hub's detail column, so one step does.
std::string printScript(bool tablet) {
  std::string back = "tap \"titlebar_back_button\"\nwait 1\n";
  return R"(# The preview of the opened document comes up first.
await "Selected: 3 / 3" 30
wait 1
tap "Printing page 2"
expect "Selected: 2 / 3"
tap "Print"
answer "Configure"
wait 1
tap "Wi-Fi printers"
await "Quorlane Test Printer" 30
tap "Quorlane Test Printer"
# Back to the preview, which shows the chosen printer in its title bar.
)" + (tablet ? back : back + back) +
         R"(expect "Selected: 2 / 3"
expect "Quorlane Test Printer"
tap "Print"
await "Printing complete" 120
wait 2
expect-no "Printing complete"
expect "Selected: 2 / 3"
)";
}

class ScriptedPrint : public ::testing::TestWithParam<bool> {};

TEST_P(ScriptedPrint, OpenedPdfPrintsToTheAdvertisedIppPrinter) {
  const bool tablet = GetParam();
  if (!test::AvahiPeer::running()) GTEST_SKIP() << "avahi-daemon runs only inside scripts/netns-run.sh";
  test::PeerProcess* printer = ippPrinter->peer();
  ASSERT_NE(printer, nullptr) << ippPrinter->error();

  test::TempDir run("scripted-print");
  auto document = run.path() / "three pages.pdf";
  ASSERT_TRUE(test::writeBarsPdf(document, 3));
  auto script = run.path() / "print.quorlane";
  test::writeFile(script, printScript(tablet));
  auto output = run.path() / "quorlane.log";
  test::ScopedEnv documentsFolder("QUORLANE_DOCUMENTS", (run.path() / "Documents").string());
  // The one-time wizard offer would come up whenever discovery first answers;
  // the wizard's own tests cover it.
  Settings().setDisplayedWizardPrompt(true);
  test::ScopedEnv quiet("QUORLANE_DISCOVERY_QUIET", "1");
  test::ScopedEnv snmp("QUORLANE_SNMP_BROADCAST", "127.0.0.1");
  size_t jobsBefore = 0;
  for (auto& file : printer->files("jobs")) jobsBefore += file.extension() != ".prn";

  std::vector<std::string> command{test::binaryDir() + "/bin/quorlane", "--headless"};
  if (tablet) command.push_back("--tablet");
  command.insert(command.end(), {"--script", script.string(), document.string()});
  test::ChildProcess app(command, output);
  ASSERT_TRUE(app.running());
  auto status = app.wait(240s);
  ASSERT_EQ(status, 0) << test::readFile(output);

  // The printer kept the PCL job (next to its print command's empty output),
  // and the user's own file is untouched.
  std::vector<std::string> documents;
  for (auto& file : printer->files("jobs")) {
    if (file.extension() != ".prn") documents.push_back(test::readFile(file));
  }
  ASSERT_EQ(documents.size(), jobsBefore + 1);
  auto pcl = test::readPcl(std::vector<uint8_t>(documents.back().begin(), documents.back().end()));
  EXPECT_EQ(pcl.error, "");
  // Pages 1 and 3: bars of 200 and 300 points (page 2's would be 250).
  ASSERT_EQ(pcl.pages.size(), 2u);
  auto ink = [](const test::PclPage& page) { return std::count(page.pixels.begin(), page.pixels.end(), 1); };
  EXPECT_NEAR(double(ink(pcl.pages[1])) / double(ink(pcl.pages[0])), 1.5, 0.05);
  EXPECT_TRUE(fs::exists(document));
}

INSTANTIATE_TEST_SUITE_P(Devices, ScriptedPrint, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Tablet" : "Phone"; });

// Runs of the program on a one-page document with Documents of their own,
// the discovery console quiet and SNMP kept on loopback.
struct OnePageRun {
  explicit OnePageRun(const std::string& name) : run(name) {}
  bool prepared() {
    Settings().setDisplayedWizardPrompt(true);
    return test::writeBarsPdf(document, 1);
  }
  // Runs `steps` as the script `name`; false, with the program's output
  // in a failure, when it did not end well.
  bool script(const std::string& name, const std::string& steps) {
    auto file = run.path() / name;
    test::writeFile(file, steps);
    auto output = run.path() / (name + ".log");
    test::ChildProcess app(
        {test::binaryDir() + "/bin/quorlane", "--headless", "--script", file.string(), document.string()}, output);
    auto status = app.wait(240s);
    EXPECT_EQ(status, 0) << name << ": " << test::readFile(output);
    return status == 0;
  }

  test::TempDir run;
  fs::path document = run.path() / "one page.pdf";
  test::ScopedEnv documentsFolder{"QUORLANE_DOCUMENTS", (run.path() / "Documents").string()};
  test::ScopedEnv quiet{"QUORLANE_DISCOVERY_QUIET", "1"};
  test::ScopedEnv snmp{"QUORLANE_SNMP_BROADCAST", "127.0.0.1"};
};

TEST(ScriptedLpdPrint, TheAnnouncedQueueOutlastsARestart) {
  if (!test::AvahiPeer::running()) GTEST_SKIP() << "avahi-daemon runs only inside scripts/netns-run.sh";
  // The server has the one queue the printer announces: a job sent to any
  // other is refused.
  test::PeerProcess lpd("lpd");
  if (!lpd.start("lpd.sh", {"lp1", test::binaryDir() + "/peers/lprng"})) {
    if (lpd.notInstalled()) GTEST_SKIP() << lpd.error();
    FAIL() << lpd.error();
  }
  // At an address of its own: the Wi-Fi list shows the IPP printer above
  // and an LPD printer at one host as one printer.
  auto announced = test::AvahiPeer::publish("Office LPD", "_printer._tcp", lpd.port(), {"rp=lp1"}, "127.0.0.2");

  OnePageRun run("scripted-lpd");
  ASSERT_TRUE(run.prepared());
  auto runScript = [&](const std::string& name, const std::string& steps) { return run.script(name, steps); };

  // The LPD browser starts 12 s into the scan.
  ASSERT_TRUE(runScript("pick.quorlane", R"(await "Selected: 1 / 1" 30
wait 1
tap "Print"
answer "Configure"
wait 1
tap "Wi-Fi printers"
wait 15
await "Office LPD" 30
tap "Office LPD"
tap "titlebar_back_button"
wait 1
tap "titlebar_back_button"
wait 1
tap "Print"
await "Printing complete" 120
)"));
  ASSERT_EQ(lpd.waitForJobs("out", 1).size(), 1u);

  // The stored printer prints at once, and again once the scan has found it.
  ASSERT_TRUE(runScript("again.quorlane", R"(await "Selected: 1 / 1" 30
expect "Office LPD"
tap "Print"
await "Printing complete" 120
wait 3
wait 15
tap "Print"
await "Printing complete" 120
)"));
  EXPECT_EQ(lpd.waitForJobs("out", 3).size(), 3u);
}

TEST(ScriptedLpdPrint, TwoQueuesOfOneServerAreTwoRowsAndTheChosenOneStaysChosen) {
  if (!test::AvahiPeer::running()) GTEST_SKIP() << "avahi-daemon runs only inside scripts/netns-run.sh";
  test::PeerProcess lpd("lpd");
  if (!lpd.start("lpd.sh", {"qa,qb", test::binaryDir() + "/peers/lprng"})) {
    if (lpd.notInstalled()) GTEST_SKIP() << lpd.error();
    FAIL() << lpd.error();
  }
  const std::string port = std::to_string(lpd.port());
  auto qa = test::AvahiPeer::publish("Office qa", "_printer._tcp", lpd.port(), {"rp=qa"}, "127.0.0.3");
  // The other queue announces itself again and again while the user works.
  std::atomic<bool> stop{false};
  std::thread qb([&] {
    while (!stop) {
      test::ChildProcess announcement(
          {"avahi-publish", "-s", "-H", "host-3.local", "Office qb", "_printer._tcp", port, "rp=qb"});
      for (int i = 0; i < 30 && !stop; ++i) std::this_thread::sleep_for(100ms);
    }
  });

  OnePageRun run("scripted-lpd-queues");
  ASSERT_TRUE(run.prepared());
  // Picks queue qa, prints, looks at the list again through a whole search
  // while qb announces itself again, and prints once more.
  const bool ended = run.script("queues.quorlane", R"(await "Selected: 1 / 1" 30
wait 1
tap "Print"
answer "Configure"
wait 1
tap "Wi-Fi printers"
wait 15
await "Office qb" 30
await "Office qa" 30
tap "Office qa"
tap "titlebar_back_button"
wait 1
tap "titlebar_back_button"
wait 1
tap "Print"
await "Printing complete" 120
wait 40
tap "Office qa"
wait 1
tap "Wi-Fi printers"
wait 15
await "Office qb" 30
expect "Office qa"
wait 40
tap "titlebar_back_button"
wait 1
tap "titlebar_back_button"
wait 1
expect "Office qa"
tap "Print"
await "Printing complete" 120
)");
  stop = true;
  qb.join();
  EXPECT_TRUE(ended);
  lpd.waitForJobs("out", 2);
  EXPECT_EQ(lpd.files("out", "job.qa.").size(), 2u) << "both jobs went to the chosen queue";
  EXPECT_TRUE(lpd.files("out", "job.qb.").empty()) << "nothing went to the queue the user never chose";
}

}  // namespace
}  // namespace quorlane
