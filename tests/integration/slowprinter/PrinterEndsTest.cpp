// A job ends as the printer saw it, on the senders that stream to a socket.
//
// An LPD printer that reads 10 KB a second answers the end of a data file
// only once it has read all of it, seconds after its TCP took the last
// byte: `quorlane --headless --script` still ends with "Printing complete".
//
// A job that fails ends as a stopped one does: the application, launched
// headless, prints the page to a printer that reads its first part at once
// and then stops reading until the user has been told the failure (raw
// through a link to a listener, LPD to LPRng, BJNP to a printer written from
// the protocol). Once it reads on it gets no more than its own buffer held:
// LPRng prints nothing.
//
// Cancel on the status view stops what a slow printer gets: the application,
// launched headless, prints a page of over 200 KB from its preview to a
// printer that reads 10 KB a second (raw, LPD, IPP and WS-Print through a
// slow link to a listener, to LPRng, to ippeveprinter and to a WS-Print
// printer written from the protocol; BJNP to a printer written from the
// protocol), and the user taps Cancel once the printer has read part of it.
// Much of the page waits in the sender's socket then; none of it may reach
// the printer, which ends with what it had read and what its own buffer
// held, and prints nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/AppDelegate.h"
#include "connectivity/discovery/DiscoveredPrinterRecords.h"
#include "core/Globals.h"
#include "integration/support/IppJobs.h"
#include "integration/support/LongJob.h"
#include "integration/support/OpenedDocument.h"
#include "integration/support/PeerProcess.h"
#include "integration/support/RawJobListener.h"
#include "integration/support/SlowLink.h"
#include "integration/support/StoredPrinterRun.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Label.h"
#include "printing/drivers/Gutenprint.h"
#include "printing/manager/PrintManager.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXPrinterList.h"
#include "screens/views/PrintStatusView.h"
#include "support/FakeBjnpPrinter.h"
#include "support/FakeWsdPrinter.h"
#include "support/SourceTree.h"
#include "support/TempDir.h"
#include "support/TestDocuments.h"

namespace quorlane::printer_ends_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

test::PeerEnvironment* const lprng =
    test::PeerEnvironment::add("lpd.sh", {"lp1", test::binaryDir() + "/peers/lprng"});
test::PeerEnvironment* const ippeve =
    test::PeerEnvironment::add("ippeveprinter.sh", {"application/vnd.hp-PCL", "HP", "HP LaserJet 400"});

constexpr int kDpi = 300;
constexpr size_t kRate = 10'000;             // bytes a second the printer reads
constexpr int kReceiveBuffer = 64 * 1024;    // what it asks of its socket
// The kernel doubles a socket's asked-for buffer for its bookkeeping; on
// loopback nearly all of it may hold data.
constexpr size_t kBufferHolds = 2 * kReceiveBuffer;
// How late a step the program takes at once may come on a machine busy with
// twice as many programs as it has cores: a bound on how soon the user is
// told allows this much on top of what the program waits for.
constexpr double kBusyMachineSeconds = 8.0;

// The answer to the end of the data file comes once the printer has read
// what its buffer held at 10 KB a second: more than the 5 s an answer to a
// command may take, less than the idle limit (shortened to 20 s: on
// loopback the printer's reading shows only as its window opens again,
// after most of the buffer was read).
TEST(LpdAnswer, FromAPrinterReading10KBASecondEndsTheJobPrinted) {
  auto* server = lprng->peer();
  if (!server && lprng->notInstalled()) GTEST_SKIP() << "LPRng is not installed";
  ASSERT_NE(server, nullptr) << "LPRng did not start: " << lprng->error();
  test::TempDir run("lpd-answer");
  test::ScopedEnv documents("QUORLANE_DOCUMENTS", (run.path() / "Documents").string());
  test::ScopedEnv quiet("QUORLANE_DISCOVERY_QUIET", "1");
  test::ScopedEnv idle("QUORLANE_HTTP_IDLE_SECONDS", "20");
  const auto document = run.path() / "page.pdf";
  ASSERT_TRUE(test::writeNoisePdf(document, 1, 0.3));
  test::SlowLink link(server->address(), {.bytesPerSecond = kRate, .receiveBuffer = kReceiveBuffer});
  auto printer = DiscoveredPrinterRecords::typedAddressPrinter("127.0.0.1", link.port());
  printer->setProtocol(DiscoveredPrinterRecords::kLpdType);
  printer->setLpdQueue("lp1");
  ASSERT_TRUE(test::storeSelectedPrinter(printer, "HP LaserJet 400"));
  std::string log;
  const auto started = Steady::now();
  EXPECT_EQ(test::runScript(run, document, "await \"Selected: 1 / 1\" 30\ntap \"Print\"\nawait \"Printing complete\" 120\n",
                            log),
            0)
      << log;
  const double seconds = std::chrono::duration<double>(Steady::now() - started).count();
  const auto jobs = server->waitForJobs("out", 1);
  for (auto& file : server->files("out")) fs::remove(file);
  ASSERT_EQ(jobs.size(), 1u) << "LPRng printed no job";
  std::printf("LPRng printed %zu bytes; the program ended %.1f s after launch\n", jobs.front().size(), seconds);
  // The printer read the whole data file and the protocol's few lines.
  EXPECT_LT(link.taken() - jobs.front().size(), 200u);
}

// The application launched headless with the printer a case makes selected;
// a noise page is opened from outside and printed from its preview.
class StoppedJob : public ::testing::Test {
 protected:
  void SetUp() override {
    driver.setRootViewController(delegate->application_didFinishLaunching(false));
    observer = NotificationCenter::defaultCenter().addObserver(
        PrintManager::kPrintFinishedNotification, nullptr, [this](const Notification& note) { finished = note.userInfo; });
  }

  // Selects the Generic PCL printer at `address`, reached by `protocol`.
  void selectPrinter(const std::string& address, const std::string& protocol) {
    auto printer = test::longJobPrinter(address, *globals().gutenprint, kDpi);
    ASSERT_NE(printer, nullptr);
    printer->setProtocol(protocol);
    if (protocol == DiscoveredPrinterRecords::kLpdType) printer->setLpdQueue("lp1");
    if (protocol == DiscoveredPrinterRecords::kIppType) printer->setResourcePath("ipp/print");
    globals().printerList->addPrinter(printer);
    globals().printerList->setSelectedPrinter(printer);
  }

  // Opens the page and taps Print in its preview; the job's status.
  std::shared_ptr<PrintStatusView> print() {
    const auto document = outside.path() / "Noise.pdf";
    if (!test::writeNoisePdf(document, 1, 0.3)) return nullptr;
    if (!test::openInPreview(*delegate, driver, document)) return nullptr;
    if (!driver.tap(localized("button.print"))) return nullptr;
    return std::dynamic_pointer_cast<PrintStatusView>(globals().printManager->status());
  }

  // What one cancelled job came to.
  struct Stop {
    size_t readBefore = 0;  // what the printer had read when Cancel was tapped
    double toldAfter = 0;   // seconds until the status said "Stopped"
  };

  // Prints, lets the job run until `underWay`, then taps Cancel on the
  // status view and waits until the user is told the job stopped. `read`
  // answers what the printer has read so far.
  std::optional<Stop> printAndCancel(const std::function<bool()>& underWay, const std::function<size_t()>& read) {
    auto status = print();
    EXPECT_NE(status, nullptr) << "the page did not reach the preview";
    if (!status) return std::nullopt;
    EXPECT_TRUE(RunLoop::main().runUntil(underWay, 120s)) << "the printer never got the job under way";
    EXPECT_TRUE(driver.waitFor([&] { return status->superview() != nullptr; }, 10)) << "the status shows";
    Stop stop{read(), 0};
    const auto tapped = Steady::now();
    EXPECT_TRUE(driver.tap(status->cancelButton().get()));
    EXPECT_TRUE(driver.waitFor([&] { return status->textLabel()->text() == "Stopped"; }, 10)) << "Cancel ends the job";
    stop.toldAfter = std::chrono::duration<double>(Steady::now() - tapped).count();
    EXPECT_LT(stop.toldAfter, kBusyMachineSeconds);
    EXPECT_TRUE(driver.waitFor([&] { return finished.has_value(); }, 10));
    if (finished) {
      const auto* error = (*finished)["error"].string();
      EXPECT_EQ(error ? *error : "", "Stopped");
    }
    return stop;
  }

  // Prints through `link`, cancels once the printer has read 30 KB, and
  // checks that it ends with no more than that and what its buffer held.
  void cancelThrough(test::SlowLink& link) {
    auto stop = printAndCancel([&] { return link.taken() >= 30'000; }, [&] { return link.taken(); });
    ASSERT_TRUE(stop);
    // Whatever the sender still queued would reach the printer at its pace.
    EXPECT_TRUE(driver.waitFor([&] { return link.carrying() == 0; }, 30)) << "the printer still reads the job";
    std::printf("printer read %zu bytes before Cancel and %zu in all; \"Stopped\" %.2f s after Cancel\n",
                stop->readBefore, link.taken(), stop->toldAfter);
    // The printer reads on at its pace until the program has stopped the job
    // (by the time "Stopped" shows), and one read may be under way then.
    EXPECT_LE(link.taken(), stop->readBefore + kBufferHolds + size_t(kRate * stop->toldAfter) + kRate / 10);
  }

  ScopedGlobals scoped;
  ui::HeadlessDriver driver;
  test::TempDir outside{"stopped-job"};
  std::shared_ptr<AppDelegate> delegate = std::make_shared<AppDelegate>();
  std::optional<ValueDict> finished;
  NotificationCenter::Observer observer;
};

TEST_F(StoppedJob, RawPrinterGetsNoMoreThanItsBufferHeld) {
  test::RawJobListener listener(false);
  test::SlowLink link(listener.address(), {.bytesPerSecond = kRate, .receiveBuffer = kReceiveBuffer});
  selectPrinter(link.address(), "_pdl-datastream._tcp.");
  cancelThrough(link);
  EXPECT_TRUE(driver.waitFor([&] { return listener.done(); }, 10));
  EXPECT_EQ(listener.count(), link.taken());
}

// The cancelled data file never becomes a job: LPRng drops it.
TEST_F(StoppedJob, LpdPrinterGetsNoMoreThanItsBufferHeldAndPrintsNothing) {
  auto* server = lprng->peer();
  if (!server && lprng->notInstalled()) GTEST_SKIP() << "LPRng is not installed";
  ASSERT_NE(server, nullptr) << "LPRng did not start: " << lprng->error();
  test::SlowLink link(server->address(), {.bytesPerSecond = kRate, .receiveBuffer = kReceiveBuffer});
  selectPrinter(link.address(), DiscoveredPrinterRecords::kLpdType);
  cancelThrough(link);
  driver.waitFor([] { return false; }, 2);  // a job it took would be printed by now
  EXPECT_TRUE(server->files("out").empty()) << "LPRng printed the cancelled job";
  for (auto& file : server->files("out")) fs::remove(file);
}

// An IPP printer answers the Print-Job request, and so numbers the job, only
// once it has read the whole document: Cancel during the upload resets the
// connection, and ippeveprinter drops the job it had begun.
TEST_F(StoppedJob, IppPrinterGetsNoMoreThanItsBufferHeldAndPrintsNothing) {
  auto* server = ippeve->peer();
  if (!server && ippeve->notInstalled()) GTEST_SKIP() << "ippeveprinter is not installed";
  ASSERT_NE(server, nullptr) << "ippeveprinter did not start: " << ippeve->error();
  const auto before = test::ippJobs(*server).size();
  test::SlowLink link(server->address(), {.bytesPerSecond = kRate, .receiveBuffer = kReceiveBuffer});
  selectPrinter(link.address(), DiscoveredPrinterRecords::kIppType);
  cancelThrough(link);
  driver.waitFor([] { return false; }, 2);  // a job it took would be printed by now
  auto jobs = test::ippJobs(*server);
  for (size_t i = before; i < jobs.size(); ++i) {
    EXPECT_NE(jobs[i]["job-state"], "completed") << "ippeveprinter printed the cancelled job " << jobs[i]["job-id"];
  }
}

// Once the printer has acknowledged the whole job, a reset no longer stops
// it: the end of the job waits in its buffer (here the link holds the part
// past 50 KB until the test lets it go, once Cancel has been tapped) and
// reaches it all the same. Cancel then waits for the printer's answer and
// cancels there the job it names; the user reads how the job ended on the
// printer.
class StoppedIppJob : public StoppedJob {
 protected:
  // What the user read, when, and the state the printer gives the job.
  struct Outcome {
    std::string told;
    double toldAfter = 0;
    std::string state;
  };

  // Prints through a link that holds the end of the job, taps Cancel once
  // the link has all of it, and waits for the job's end.
  std::optional<Outcome> cancelWithTheWholeJobTaken(const test::PeerProcess& server) {
    const auto before = test::ippJobs(server).size();
    test::SlowLink link(server.address(), {.bytesPerSecond = 10'000'000, .holdAfter = 50'000, .untilLetGo = true});
    selectPrinter(link.address(), DiscoveredPrinterRecords::kIppType);
    auto status = print();
    EXPECT_NE(status, nullptr) << "the page did not reach the preview";
    if (!status) return std::nullopt;
    // The link has the whole job once it holds some and has read nothing
    // more for a second.
    size_t taken = 0;
    auto since = Steady::now();
    const bool whole = RunLoop::main().runUntil(
        [&] {
          if (link.taken() != taken) {
            taken = link.taken();
            since = Steady::now();
          }
          return link.holding() > 0 && Steady::now() - since >= 1s;
        },
        120s);
    EXPECT_TRUE(whole) << "the printer never got the job";
    EXPECT_TRUE(driver.waitFor([&] { return status->superview() != nullptr; }, 10)) << "the status shows";
    const std::string showing = status->textLabel()->text();
    const auto tapped = Steady::now();
    EXPECT_TRUE(driver.tap(status->cancelButton().get()));
    // The printer answers only once it reads the end of the job.
    const auto told = [&] {
      const auto text = status->textLabel()->text();
      return finished || (text != showing && text != localized("status.stopping"));
    };
    EXPECT_FALSE(driver.waitFor(told, 3)) << "told \"" << status->textLabel()->text() << "\" before the printer answered";
    link.letGo();
    EXPECT_TRUE(driver.waitFor([&] { return finished.has_value(); }, 40)) << "the job never ended";
    if (!whole || !finished) return std::nullopt;
    Outcome outcome;
    outcome.toldAfter = std::chrono::duration<double>(Steady::now() - tapped).count();
    const auto* error = (*finished)["error"].string();
    outcome.told = error ? *error : "Printing complete";
    // The job's state once the printer has all it will get.
    EXPECT_TRUE(driver.waitFor([&] { return link.carrying() == 0; }, 30)) << "the printer still reads the job";
    driver.waitFor([] { return false; }, 1);  // a job it took whole is printed by now
    auto jobs = test::ippJobs(server);
    EXPECT_EQ(jobs.size(), before + 1) << "the printer got the whole job and numbered it";
    if (jobs.size() > before) outcome.state = jobs.back()["job-state"];
    std::printf("the printer read %zu bytes; \"%s\" %.1f s after Cancel; the job is %s\n", link.taken(),
                outcome.told.c_str(), outcome.toldAfter, outcome.state.c_str());
    return outcome;
  }
};

// ippeveprinter prints a job as soon as it has read it, mostly before the
// Cancel-Job comes: the user reads the end the printer gave it.
TEST_F(StoppedIppJob, OnAPrinterThatHasTheWholeJobEndsAsThePrinterEndedIt) {
  auto* server = ippeve->peer();
  if (!server && ippeve->notInstalled()) GTEST_SKIP() << "ippeveprinter is not installed";
  ASSERT_NE(server, nullptr) << "ippeveprinter did not start: " << ippeve->error();
  auto outcome = cancelWithTheWholeJobTaken(*server);
  ASSERT_TRUE(outcome);
  if (outcome->state == "completed") {
    EXPECT_EQ(outcome->told, "Printing complete");
  } else {
    EXPECT_EQ(outcome->told, "Stopped");
    EXPECT_TRUE(outcome->state == "canceled" || outcome->state == "aborted") << outcome->state;
  }
}

// A printer still busy with the job when its answer comes cancels it on
// Cancel-Job, and the user reads "Stopped".
TEST_F(StoppedIppJob, OnAPrinterStillPrintingTheWholeJobIsCancelledThere) {
  test::PeerProcess server("busy-ipp");
  if (!server.start("ippeveprinter.sh", {"--busy", "application/vnd.hp-PCL", "HP", "HP LaserJet 400"})) {
    if (server.notInstalled()) GTEST_SKIP() << "ippeveprinter is not installed";
    FAIL() << "ippeveprinter did not start: " << server.error();
  }
  const auto hold = server.dir() / "hold";  // it prints for as long as this file is there
  test::writeFile(hold, "");
  auto outcome = cancelWithTheWholeJobTaken(server);
  fs::remove(hold);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->told, "Stopped");
  // A job asked to stop ends so once the printer is free again.
  std::string state = outcome->state;
  for (auto end = Steady::now() + 15s; state == "processing" && Steady::now() < end;) {
    std::this_thread::sleep_for(200ms);
    state = test::ippJobs(server).back()["job-state"];
  }
  std::printf("the job ends %s\n", state.c_str());
  EXPECT_EQ(state, "canceled");
  server.stop();
}

// A WS-Print printer numbered the job before the upload began: Cancel
// resets the upload and withdraws the job there with CancelJob.
TEST_F(StoppedJob, WsPrintPrinterGetsNoMoreThanItsBufferHeldAndCancelsTheJob) {
  test::FakeWsdPrinter printer({.patience = 60s});
  const std::string service = printer.printServiceUrl();  // http://HOST:PORT/print
  test::SlowLink link(service.substr(7, service.rfind('/') - 7),
                      {.bytesPerSecond = kRate, .receiveBuffer = kReceiveBuffer});
  selectPrinter("http://" + link.address() + "/print", "WSD/WPRT");
  cancelThrough(link);
  EXPECT_TRUE(driver.waitFor([&] { return !printer.cancelledJobs().empty(); }, 10)) << "the job is withdrawn";
  EXPECT_EQ(printer.cancelledJobs(), std::vector<std::string>{"42"});
  for (const auto& request : printer.requests()) {
    EXPECT_EQ(request.header("Content-Type").value_or("").find("multipart/related"), std::string::npos)
        << "the printer got the whole document";
  }
}

// A BJNP printer acknowledges every data block: Cancel is tapped as a block
// starts, while most of it still waits in the sender's socket behind the
// printer's small receive buffer.
TEST_F(StoppedJob, BjnpPrinterGetsNoMoreThanItsBufferHeld) {
  test::FakeBjnpPrinter printer({.bytesPerSecond = 4'000, .receiveBuffer = 1024});
  selectPrinter(printer.address(), "BJNP");
  size_t blocks = 0;
  auto stop = printAndCancel(
      [&] {
        const auto seen = printer.seen().dataPayloads.size();
        const bool started = seen >= 2 && seen > blocks && blocks > 0;
        blocks = seen;
        return started;
      },
      [&] { return printer.seen().received; });
  ASSERT_TRUE(stop);
  driver.waitFor([] { return false; }, 3);  // the rest of the block would have come by now
  const auto seen = printer.seen();
  std::printf("printer read %zu bytes before Cancel and %zu in all; \"Stopped\" %.2f s after Cancel\n",
              stop->readBefore, seen.received, stop->toldAfter);
  EXPECT_LE(seen.received, stop->readBefore + printer.receiveBufferHolds());
  EXPECT_EQ(seen.closes, 0) << "a session end would reach the printer only behind the rest of the block";
}

// A printer of each sender that streams to a socket, stopping after its
// first bytes until the test lets it read on. They come at once, so the
// printer's acknowledgements show no gap before it stops, and the idle limit
// can be a few seconds.
struct StallingPrinter {
  const char* name;
  std::string protocol;
  size_t readFirst;  // bytes read before it stops
  const char* told;  // what the status says once the job failed
};

constexpr auto kIdleLimit = "3";  // seconds

class FailedJob : public StoppedJob, public ::testing::WithParamInterface<StallingPrinter> {
 protected:
  bool bjnp() const { return GetParam().protocol == "BJNP"; }
  bool lpd() const { return GetParam().protocol == DiscoveredPrinterRecords::kLpdType; }

  // Starts the case's printer and selects it.
  void startPrinter() {
    const auto& stalling = GetParam();
    if (bjnp()) {
      // A block of data is 4112 bytes: the printer stops inside the third,
      // with more of it left than its small receive buffer holds.
      bjnpPrinter.emplace(test::FakeBjnpPrinter::Options{
          .receiveBuffer = 1024, .pauseAfter = stalling.readFirst, .pauseUntilLetGo = true});
      selectPrinter(bjnpPrinter->address(), stalling.protocol);
      return;
    }
    std::string target;
    if (lpd()) {
      server = lprng->peer();
      if (!server && lprng->notInstalled()) GTEST_SKIP() << "LPRng is not installed";
      ASSERT_NE(server, nullptr) << "LPRng did not start: " << lprng->error();
      target = server->address();
    } else {
      listener.emplace(false);
      target = listener->address();
    }
    link.emplace(target, test::SlowReading{.bytesPerSecond = 100'000,
                                           .receiveBuffer = kReceiveBuffer,
                                           .pauseAfter = stalling.readFirst,
                                           .untilLetGo = true});
    selectPrinter(link->address(), stalling.protocol);
  }

  // The printer reads on.
  void readOn() {
    if (bjnpPrinter) bjnpPrinter->letGo();
    if (link) link->letGo();
  }
  // What the printer has read of the job.
  size_t read() { return bjnpPrinter ? bjnpPrinter->seen().received : link->taken(); }
  // Whether the printer has seen the end of the job's connection.
  bool readingEnded() {
    if (bjnpPrinter) return bjnpPrinter->seen().ended > 0;
    return link->carrying() == 0 && (!listener || listener->done());
  }
  size_t bufferHolds() const { return bjnpPrinter ? bjnpPrinter->receiveBufferHolds() : kBufferHolds; }

  test::PeerProcess* server = nullptr;
  std::optional<test::RawJobListener> listener;
  std::optional<test::SlowLink> link;
  std::optional<test::FakeBjnpPrinter> bjnpPrinter;
};

TEST_P(FailedJob, PrinterThatStopsReadingGetsNoMoreThanItsBufferHeld) {
  test::ScopedEnv idle("QUORLANE_HTTP_IDLE_SECONDS", kIdleLimit);
  ASSERT_NO_FATAL_FAILURE(startPrinter());
  if (IsSkipped()) return;
  const std::string told = GetParam().told;
  auto status = print();
  ASSERT_NE(status, nullptr) << "the page did not reach the preview";
  ASSERT_TRUE(driver.waitFor([&] { return read() >= GetParam().readFirst; }, 60)) << "the printer got no job";
  const auto stopped = Steady::now();
  EXPECT_TRUE(driver.waitFor([&] { return status->textLabel()->text() == told; }, 30))
      << "the status says \"" << status->textLabel()->text() << "\"";
  const double toldAfter = std::chrono::duration<double>(Steady::now() - stopped).count();
  const size_t readWhenTold = read();
  EXPECT_TRUE(driver.waitFor([&] { return finished.has_value(); }, 10));
  readOn();
  if (finished) {
    const auto* error = (*finished)["error"].string();
    EXPECT_EQ(error ? *error : "", told);
  }
  EXPECT_TRUE(driver.waitFor([&] { return readingEnded(); }, 60)) << "the printer still reads the job";
  std::printf("printer read %zu bytes when told \"%s\" %.2f s into its stop, and %zu in all\n", readWhenTold,
              told.c_str(), toldAfter, read());
  EXPECT_LE(read(), readWhenTold + bufferHolds());
  if (bjnpPrinter) {
    EXPECT_EQ(bjnpPrinter->seen().closes, 0) << "the session end came behind the rest of the block";
  }
  if (server) {
    driver.waitFor([] { return false; }, 2);  // a job it took would be printed by now
    EXPECT_TRUE(server->files("out").empty()) << "LPRng printed the failed job";
    for (auto& file : server->files("out")) fs::remove(file);
  }
}

INSTANTIATE_TEST_SUITE_P(
    EverySocketSender, FailedJob,
    ::testing::Values(StallingPrinter{"Raw", "_pdl-datastream._tcp.", 20'000, "Connection error"},
                      StallingPrinter{"Lpd", DiscoveredPrinterRecords::kLpdType, 20'000,
                                      "Check printer (error LPD 6.3)"},
                      StallingPrinter{"Bjnp", "BJNP", 2 * 4112 + 100,
                                      "Could not send the page to the printer"}),
    [](const auto& info) { return std::string(info.param.name); });

// A printer that has taken the whole job into its buffers while it prints
// earlier pages stays silent for longer than the idle limit: the link takes
// the job at once and holds what passes 50 KB of the job's connection. Its
// silence fails nothing; the job ends as the printer tells it, and one that
// goes, or a Cancel that withdraws nothing, ends with the words that it may
// still print.
struct HoldingPrinter {
  const char* name;
  std::string protocol;
  bool withdrawable;  // Cancel withdraws the job there while it is silent
};

class WholeJob : public StoppedJob, public ::testing::WithParamInterface<HoldingPrinter> {
 protected:
  void TearDown() override {
    if (server && lpd()) {
      for (auto& file : server->files("out")) fs::remove(file);
    }
  }
  bool ipp() const { return GetParam().protocol == DiscoveredPrinterRecords::kIppType; }
  bool lpd() const { return GetParam().protocol == DiscoveredPrinterRecords::kLpdType; }

  // Starts the case's printer behind a link that reads at once and holds
  // the job's end as `reading` says, and selects it.
  void startPrinter(test::SlowReading reading) {
    reading.bytesPerSecond = 10'000'000;
    reading.holdAfter = 50'000;
    std::string target;
    if (ipp() || lpd()) {
      auto* peer = ipp() ? ippeve : lprng;
      server = peer->peer();
      if (!server && peer->notInstalled()) GTEST_SKIP() << "the printer program is not installed";
      ASSERT_NE(server, nullptr) << "the printer did not start: " << peer->error();
      if (ipp()) {
        for (auto& job : test::ippJobs(*server)) {
          lastJobBefore = std::max(lastJobBefore, std::atoi(job["job-id"].c_str()));
        }
      }
      target = server->address();
    } else {
      wsd.emplace(test::FakeWsdOptions{.cancelStatus = cancelStatus, .patience = 600s});
      const std::string service = wsd->printServiceUrl();  // http://HOST:PORT/print
      target = service.substr(7, service.rfind('/') - 7);
    }
    link.emplace(target, reading);
    selectPrinter(wsd ? "http://" + link->address() + "/print" : link->address(), GetParam().protocol);
  }

  // Starts the printer behind a link that reads as `reading` says, prints,
  // and answers the status once the link has the whole job: it holds some
  // and has read nothing more for a second.
  std::shared_ptr<PrintStatusView> printWhole(test::SlowReading reading) {
    startPrinter(reading);
    if (HasFatalFailure() || IsSkipped()) return nullptr;
    auto status = print();
    EXPECT_NE(status, nullptr) << "the page did not reach the preview";
    if (!status) return nullptr;
    size_t taken = 0;
    auto since = Steady::now();
    const bool whole = RunLoop::main().runUntil(
        [&] {
          if (link->taken() != taken) {
            taken = link->taken();
            since = Steady::now();
          }
          return link->holding() > 0 && Steady::now() - since >= 1s;
        },
        120s);
    EXPECT_TRUE(whole) << "the printer never got the whole job";
    EXPECT_FALSE(finished.has_value()) << "the job ended before the printer had it";
    return whole ? status : nullptr;
  }

  // The job's end: what the user reads, and how long after `since` the
  // status said it in place of `showing` (it shows for a while before the
  // job is over).
  std::optional<std::pair<std::string, double>> told(const PrintStatusView& status, const std::string& showing,
                                                      Steady::time_point since, int limit) {
    const auto changed = [&] {
      const auto text = status.textLabel()->text();
      return finished || (text != showing && text != localized("status.stopping"));
    };
    EXPECT_TRUE(driver.waitFor(changed, limit)) << "the job never ended";
    const double after = std::chrono::duration<double>(Steady::now() - since).count();
    EXPECT_TRUE(driver.waitFor([&] { return finished.has_value(); }, 10)) << "the job never ended";
    if (!finished) return std::nullopt;
    const auto* error = (*finished)["error"].string();
    const std::string text = error ? *error : localized("status.complete");
    EXPECT_EQ(status.textLabel()->text(), text) << "the status tells the job's end";
    return std::pair{text, after};
  }

  // Jobs the printer printed whole.
  size_t printed() {
    size_t count = 0;
    if (ipp()) {
      auto jobs = test::ippJobs(*server);
      // By number: the printer forgets jobs that ended a minute ago.
      for (auto& job : jobs) {
        count += std::atoi(job["job-id"].c_str()) > lastJobBefore && job["job-state"] == "completed";
      }
    } else if (lpd()) {
      count = server->files("out").size();
    } else {
      for (const auto& request : wsd->requests()) {
        count += request.header("Content-Type").value_or("").find("multipart/related") != std::string::npos;
      }
    }
    return count;
  }

  test::ScopedEnv idle{"QUORLANE_HTTP_IDLE_SECONDS", kIdleLimit};
  // How a WS-Print printer answers CancelJob.
  int cancelStatus = 200;
  test::PeerProcess* server = nullptr;
  int lastJobBefore = 0;
  std::optional<test::FakeWsdPrinter> wsd;
  std::optional<test::SlowLink> link;  // after the printer: it goes first
};

// The printer reads on after twice the idle limit and answers: the user
// reads "Printing complete" once it has, and it printed the job once.
TEST_P(WholeJob, SilentPastTheIdleLimitThenAnsweringEndsPrintedOnce) {
  auto status = printWhole({.untilLetGo = true});
  if (IsSkipped()) return;
  ASSERT_NE(status, nullptr);
  const std::string showing = status->textLabel()->text();
  driver.waitFor([] { return false; }, 7);  // twice the idle limit and more
  EXPECT_FALSE(finished.has_value()) << "told before the printer answered, within twice the idle limit";
  EXPECT_EQ(status->textLabel()->text(), showing);
  link->letGo();
  auto end = told(*status, showing, Steady::now(), 60);
  ASSERT_TRUE(end);
  EXPECT_EQ(end->first, localized("status.complete"));
  EXPECT_TRUE(driver.waitFor([&] { return printed() >= 1; }, 15)) << "the printer printed nothing";
  driver.waitFor([] { return false; }, 1);
  std::printf("\"%s\" %.1f s after the printer read on; it printed %zu job(s)\n", end->first.c_str(),
              end->second, printed());
  EXPECT_EQ(printed(), 1u);
}

// The printer never answers, its connection alive: after twice the idle
// limit the job is still at the printer; Cancel withdraws it where the
// protocol can (WS-Print's CancelJob), else ends with the words that the
// printer took it and may still print it (an IPP printer names the job
// only in the answer that does not come, within the idle limit of Cancel).
TEST_P(WholeJob, SilentWithTheWholeJobStaysAtThePrinterUntilCancel) {
  auto status = printWhole({.hold = 600s});
  if (IsSkipped()) return;
  ASSERT_NE(status, nullptr);
  const std::string showing = status->textLabel()->text();
  driver.waitFor([] { return false; }, 7);  // twice the idle limit and more
  EXPECT_FALSE(finished.has_value()) << "the job ended while the printer had it";
  EXPECT_EQ(status->textLabel()->text(), showing);
  const auto tapped = Steady::now();
  EXPECT_TRUE(driver.tap(status->cancelButton().get()));
  auto end = told(*status, showing, tapped, 15);
  ASSERT_TRUE(end);
  EXPECT_EQ(end->first, GetParam().withdrawable ? "Stopped" : localized("status.unconfirmed"));
  EXPECT_LT(end->second, std::stod(kIdleLimit) + kBusyMachineSeconds);
  std::printf("still \"%s\" 7 s past the whole job; \"%s\" %.1f s after Cancel\n", showing.c_str(),
              end->first.c_str(), end->second);
  if (wsd) {
    EXPECT_TRUE(driver.waitFor([&] { return !wsd->cancelledJobs().empty(); }, 10)) << "the job is withdrawn";
    EXPECT_EQ(wsd->cancelledJobs(), std::vector<std::string>{"42"});
  }
}

// WS-Print's Cancel while the printer has the whole document and is silent:
// "Stopping..." stays until the printer answers CancelJob, and the user reads
// "Stopped" only when it accepted it; a printer that refuses it may print
// the job, and the user is told so.
class WithdrawnJob : public WholeJob {
 protected:
  // Prints, cancels once the printer has the whole document, and lets the
  // printer answer CancelJob with `answer` a second later.
  void cancelAnswered(int answer) {
    cancelStatus = answer;
    auto status = printWhole({.hold = 600s});
    ASSERT_NE(status, nullptr);
    const std::string showing = status->textLabel()->text();
    wsd->holdCancel();
    EXPECT_TRUE(driver.tap(status->cancelButton().get()));
    ASSERT_TRUE(driver.waitFor([&] { return !wsd->cancelledJobs().empty(); }, 10)) << "CancelJob is sent";
    driver.waitFor([] { return false; }, 1);
    EXPECT_EQ(status->textLabel()->text(), localized("status.stopping")) << "told before the printer answered";
    EXPECT_FALSE(finished.has_value());
    const auto released = Steady::now();
    wsd->releaseCancel();
    auto end = told(*status, showing, released, 15);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->first, answer == 200 ? "Stopped" : localized("status.unconfirmed"));
    std::printf("CancelJob answered %d: \"%s\" %.1f s after the answer was let go\n", answer, end->first.c_str(),
                end->second);
    EXPECT_EQ(wsd->cancelledJobs(), std::vector<std::string>{"42"});
  }
};

TEST_P(WithdrawnJob, IsToldStoppedOnceThePrinterAcceptedCancelJob) { cancelAnswered(200); }

TEST_P(WithdrawnJob, ThatThePrinterRefusedToCancelIsToldItMayStillPrint) { cancelAnswered(400); }

INSTANTIATE_TEST_SUITE_P(WsPrint, WithdrawnJob, ::testing::Values(HoldingPrinter{"WsPrint", "WSD/WPRT", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The printer is gone (its connection reset, as by one that restarted) with
// the whole job and no answer: the user is told at once that it took the
// job and did not confirm it.
TEST_P(WholeJob, GoneWithTheWholeJobIsToldUnconfirmed) {
  auto status = printWhole({.hold = 600s, .goneAfter = 5s});
  if (IsSkipped()) return;
  ASSERT_NE(status, nullptr);
  const std::string showing = status->textLabel()->text();
  ASSERT_TRUE(driver.waitFor([&] { return link->gone(); }, 30)) << "the printer never went";
  auto end = told(*status, showing, Steady::now(), 20);
  ASSERT_TRUE(end);
  EXPECT_EQ(end->first, localized("status.unconfirmed"));
  EXPECT_LT(end->second, kBusyMachineSeconds);
  driver.waitFor([] { return false; }, 2);  // a job it took would be printed by now
  std::printf("\"%s\" %.1f s after the printer went; it printed %zu job(s)\n", end->first.c_str(), end->second,
              printed());
  EXPECT_EQ(printed(), 0u);
}

// Takes loopback down while it lives, and up again with the routes the
// private namespace gives it: every packet is lost meanwhile, as to a
// printer switched off. Only ever inside that namespace.
class LoopbackDown {
 public:
  LoopbackDown() { ok_ = std::system("ip link set lo down") == 0; }
  ~LoopbackDown() {
    [[maybe_unused]] int up = std::system(
        "ip link set lo up && ip link set lo multicast on && "
        "ip route replace 224.0.0.0/4 dev lo src 127.0.0.1 && "
        "ip route replace 255.255.255.255/32 dev lo src 127.0.0.1");
  }
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};

// The printer drops off the network with the whole job, its packets lost
// and no reset: the probes find it gone within about the idle limit (3 s,
// which the probes round up to 4), and the user reads that it may still
// print.
TEST_P(WholeJob, UnreachableWithTheWholeJobIsToldWithinAboutTheIdleLimit) {
  if (const char* inside = std::getenv("QUORLANE_IN_NETNS"); !inside || std::string(inside) != "1") {
    GTEST_SKIP() << "loopback is taken down only inside scripts/netns-run.sh";
  }
  auto status = printWhole({.hold = 600s});
  if (IsSkipped()) return;
  ASSERT_NE(status, nullptr);
  const std::string showing = status->textLabel()->text();
  std::optional<std::pair<std::string, double>> end;
  {
    LoopbackDown down;
    ASSERT_TRUE(down.ok()) << "loopback cannot be taken down";
    end = told(*status, showing, Steady::now(), 20);
  }
  ASSERT_TRUE(end);
  EXPECT_EQ(end->first, localized("status.unconfirmed"));
  EXPECT_LT(end->second, std::stod(kIdleLimit) + 1 + kBusyMachineSeconds) << "told long after the idle limit";
  std::printf("\"%s\" %.1f s after the printer's packets were lost\n", end->first.c_str(), end->second);
}

INSTANTIATE_TEST_SUITE_P(EveryJobSender, WholeJob,
                         ::testing::Values(HoldingPrinter{"Ipp", DiscoveredPrinterRecords::kIppType, false},
                                           HoldingPrinter{"Lpd", DiscoveredPrinterRecords::kLpdType, false},
                                           HoldingPrinter{"WsPrint", "WSD/WPRT", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace quorlane::printer_ends_test
