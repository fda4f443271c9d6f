// A slow printer gets the whole job, and only a printer that stops reading
// fails it: `quorlane --headless --script` prints a page to a stored raw,
// LPD, IPP or WS-Print printer that reads 20 KB a second into a 64 KiB
// receive buffer and stops for 30 s halfway, as a small printer warming up
// does; the same printer that never reads again fails the job with the
// usual text. Over HTTP (IPP, WS-Print), an upload at a steady pace that
// takes several times the idle limit ends printed. Real printers (LPRng,
// ippeveprinter) stand behind the slow link wherever there is one; raw and
// WS-Print have stand-ins.

#include <gtest/gtest.h>

#include <csignal>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "connectivity/discovery/DiscoveredPrinterRecords.h"
#include "integration/support/PeerProcess.h"
#include "integration/support/RawJobListener.h"
#include "integration/support/SlowLink.h"
#include "integration/support/StoredPrinterRun.h"
#include "printing/model/HXPrinter.h"
#include "support/FakeWsdPrinter.h"
#include "support/PclRasterReader.h"
#include "support/SourceTree.h"
#include "support/TempDir.h"
#include "support/TestDocuments.h"

namespace quorlane {
namespace {

using namespace std::chrono_literals;
using Records = DiscoveredPrinterRecords;

test::PeerEnvironment* const lpdServer =
    test::PeerEnvironment::add("lpd.sh", {"lp1", test::binaryDir() + "/peers/lprng"});
test::PeerEnvironment* const ippPrinter =
    test::PeerEnvironment::add("ippeveprinter.sh", {"application/vnd.hp-PCL", "HP", "HP LaserJet 400"});

// The page every case prints, and the PCL the program makes of it for the
// stored printer's default driver, as a printer that reads at once gets it.
struct Job {
  std::filesystem::path document;
  std::string pcl;
};

constexpr const char* kModel = "HP LaserJet 400";

const Job& theJob() {
  static test::TempDir folder("slow-printer-job");
  static const Job job = [] {
    Job made{folder.path() / "page.pdf", {}};
    // About 300 KB of PCL, many times what the printer's buffer holds.
    if (!test::writeNoisePdf(made.document, 1, 0.3)) return made;
    test::RawJobListener printer;
    test::ScopedEnv documents("QUORLANE_DOCUMENTS", (folder.path() / "Documents").string());
    test::ScopedEnv quiet("QUORLANE_DISCOVERY_QUIET", "1");
    const auto port = static_cast<uint16_t>(std::stoi(printer.address().substr(printer.address().find(':') + 1)));
    std::string log;
    if (test::storeSelectedPrinter(Records::typedAddressPrinter("127.0.0.1", port), kModel) &&
        test::runScript(folder, made.document,
                        "await \"Selected: 1 / 1\" 30\ntap \"Print\"\nawait \"Printing complete\" 60\n", log) == 0) {
      made.pcl.assign(printer.bytes().begin(), printer.bytes().end());
    }
    return made;
  }();
  return job;
}

// One way to a printer: the far end the slow link passes the job on to, the
// stored printer record that reaches it through the link, and the job as
// that printer kept it.
struct Transport {
  virtual ~Transport() = default;
  // The far end's "host:port"; empty when it could not start.
  virtual std::string target() = 0;
  // The stored printer that reaches the far end through `link`; none when
  // the user picks it in the program instead.
  virtual std::shared_ptr<HXPrinter> printer(const test::SlowLink& link) = 0;
  // The steps that pick it, from the preview back to the preview.
  virtual std::string pick(const test::SlowLink&) { return ""; }
  virtual std::string kept() = 0;
  // Forgets what the far end kept of earlier cases' jobs (a job that failed
  // halfway leaves its part).
  virtual void forget() {}
};

// The one job `peer` kept in its `folder` (files named from `prefix`), once
// it is as long as the page's PCL; the folder is emptied for the next case.
std::string takeJob(test::PeerProcess& peer, const std::string& folder, const std::string& prefix) {
  auto jobs = peer.waitForFiles(folder, prefix, 1, theJob().pcl.size());
  for (auto& file : peer.files(folder)) std::filesystem::remove(file);
  return jobs.size() == 1 ? jobs.front() : "";
}

struct Raw : Transport {
  test::RawJobListener listener;
  std::string target() override { return listener.address(); }
  std::shared_ptr<HXPrinter> printer(const test::SlowLink& link) override {
    return Records::typedAddressPrinter("127.0.0.1", link.port());
  }
  std::string kept() override { return std::string(listener.bytes().begin(), listener.bytes().end()); }
};

struct Lpd : Transport {
  std::string target() override { return lpdServer->peer() ? lpdServer->peer()->address() : ""; }
  std::shared_ptr<HXPrinter> printer(const test::SlowLink& link) override {
    auto printer = Records::typedAddressPrinter("127.0.0.1", link.port());
    printer->setProtocol(Records::kLpdType);
    printer->setLpdQueue("lp1");
    return printer;
  }
  std::string kept() override { return takeJob(*lpdServer->peer(), "out", "job."); }
};

struct Ipp : Transport {
  std::string target() override { return ippPrinter->peer() ? ippPrinter->peer()->address() : ""; }
  std::shared_ptr<HXPrinter> printer(const test::SlowLink& link) override {
    auto printer = Records::typedAddressPrinter("127.0.0.1", link.port());
    printer->setProtocol(Records::kIppType);
    printer->setResourcePath("ipp/print");
    return printer;
  }
  std::string kept() override { return takeJob(*ippPrinter->peer(), "jobs", ""); }
  void forget() override {
    for (auto& file : ippPrinter->peer()->files("jobs")) std::filesystem::remove(file);
  }
};

struct WsPrint : Transport {
  // Found by WS-Discovery on loopback, as the user finds it in the list of
  // Wi-Fi printers, with its print service behind the slow link.
  test::FakeWsdPrinter device{{.manufacturer = "HP", .model = kModel, .patience = 60s}};
  test::ScopedEnv multicast{"QUORLANE_WSD_MULTICAST", "127.0.0.1"};
  test::ScopedEnv port{"QUORLANE_WSD_PORT", std::to_string(device.udpPort())};
  std::string target() override {
    const std::string url = device.printServiceUrl();  // http://HOST:PORT/print
    return url.substr(7, url.rfind('/') - 7);
  }
  std::shared_ptr<HXPrinter> printer(const test::SlowLink&) override { return nullptr; }
  std::string pick(const test::SlowLink& link) override {
    device.advertiseServiceAt("http://" + link.address() + "/print");
    const std::string back = "tap \"titlebar_back_button\"\nwait 1\n";
    return std::string("tap \"Print\"\nanswer \"Configure\"\nwait 1\ntap \"Wi-Fi printers\"\nawait \"") + kModel +
           "\" 30\ntap \"" + kModel + "\"\n" + back + back;
  }
  std::string kept() override {
    // The document is the binary part of the multipart upload.
    for (const auto& request : device.requests()) {
      const std::string& body = request.body;
      const std::string head = "Content-ID : <000001>\r\n\r\n";
      auto start = body.find(head);
      auto end = body.rfind("\r\n--");
      if (start != std::string::npos && end != std::string::npos && end > start) {
        return body.substr(start + head.size(), end - start - head.size());
      }
    }
    return "";
  }
};

struct Case {
  const char* name;
  std::function<std::unique_ptr<Transport>()> transport;
  // What the user reads when the printer stops reading for good.
  const char* failure;
};

class SlowPrinter : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    transport = GetParam().transport();
    if (transport->target().empty()) {
      if (lpdServer->notInstalled() || ippPrinter->notInstalled()) GTEST_SKIP() << "a peer is not installed";
      FAIL() << "the printer did not start: " << lpdServer->error() << ippPrinter->error();
    }
    ASSERT_FALSE(theJob().pcl.empty()) << "the page did not print to a printer that reads at once";
    transport->forget();
  }

  // Picks the printer behind `link`, taps Print and goes on as `then` says;
  // the seconds the program ran.
  double print(const test::SlowLink& link, const std::string& then) {
    const auto started = std::chrono::steady_clock::now();
    auto app = start(link, then);
    const auto status = app->wait(std::chrono::seconds(240));
    EXPECT_EQ(status, 0) << test::readFile(run.path() / "quorlane.log");
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  }

  // The same, leaving the program running.
  std::unique_ptr<test::ChildProcess> start(const test::SlowLink& link, const std::string& then) {
    test::ScopedEnv documents("QUORLANE_DOCUMENTS", (run.path() / "Documents").string());
    test::ScopedEnv quiet("QUORLANE_DISCOVERY_QUIET", "1");
    if (auto printer = transport->printer(link)) {
      EXPECT_TRUE(test::storeSelectedPrinter(printer, kModel));
    }
    const std::string script = "await \"Selected: 1 / 1\" 30\n" + transport->pick(link) + "tap \"Print\"\n" + then;
    return test::startScript(run, theJob().document, script);
  }

  test::TempDir run{"slow-printer"};

  std::unique_ptr<Transport> transport;
};

// 20 KB a second with a 30-s pause once it has read 40 KB, when the socket
// buffers between them hold the rest of the page: the printer gets every
// byte, and the program waits for it however long the job takes (here
// longer than a whole HTTP request may take).
TEST_P(SlowPrinter, ThatPausesGetsTheWholeJob) {
  test::ScopedEnv whole("QUORLANE_HTTP_REPLY_SECONDS", "20");
  test::SlowLink link(transport->target(), {.pauseAfter = 40'000, .pause = 30s});
  print(link, "await \"Printing complete\" 200\n");
  const std::string kept = transport->kept();
  EXPECT_EQ(kept.size(), theJob().pcl.size());
  EXPECT_TRUE(kept == theJob().pcl) << "the printer's job differs from the page";
}

// A printer that stops reading for good fails the job once it has taken no
// byte for the idle limit (shortened through its setting), with the text a
// failed job of its kind always shows.
TEST_P(SlowPrinter, ThatStopsReadingFailsTheJob) {
  test::ScopedEnv idle("QUORLANE_HTTP_IDLE_SECONDS", "5");
  test::SlowLink link(transport->target(), {.stopAfter = 40'000});
  print(link, std::string("await \"") + GetParam().failure + "\" 60\nexpect-no \"Printing complete\"\n");
  EXPECT_GE(link.taken(), 40'000u);
}

// Over HTTP the program hands the socket the whole body at once and then
// waits for the answer: a printer reading 10 KB a second into a 64 KiB
// buffer takes longer than the idle limit (shortened to 20 s) for the page,
// and the job ends printed, as it does on a printer that reads at once. Its
// TCP opens the window again only once much of the buffer is free, so its
// acknowledgements come in bursts 6 to 13 s apart: a limit of 10 s would
// fail it.
class SlowHttpPrinter : public SlowPrinter {};

TEST_P(SlowHttpPrinter, ThatReadsForLongerThanTheIdleLimitGetsTheWholeJob) {
  test::ScopedEnv idle("QUORLANE_HTTP_IDLE_SECONDS", "20");
  test::SlowLink link(transport->target(), {.bytesPerSecond = 10'000, .receiveBuffer = 64 * 1024});
  const double seconds = print(link, "await \"Printing complete\" 120\n");
  const std::string kept = transport->kept();
  std::printf("the printer got %zu of %zu bytes; the program ended %.1f s after launch\n", kept.size(),
              theJob().pcl.size(), seconds);
  EXPECT_GT(link.taken(), theJob().pcl.size());
  EXPECT_GT(seconds, 20.0) << "the upload took less than the idle limit";
  EXPECT_TRUE(kept == theJob().pcl) << "the printer's job differs from the page";
}

// A printer that stops reading until the user has been told the job failed
// (once the idle limit ran out) and then reads on: the printer prints
// nothing of the job; a WS-Print printer is asked to cancel the job it
// numbered. The link takes the first 40 KB at once, so the printer's
// acknowledgements have no gap before the stop and a limit of 4 s serves;
// its buffer of 16 KiB holds much less than the rest of the page.
TEST_P(SlowHttpPrinter, ThatStopsForTwiceTheIdleLimitAndReadsOnPrintsNothing) {
  test::ScopedEnv idle("QUORLANE_HTTP_IDLE_SECONDS", "4");
  constexpr int kReceiveBuffer = 16 * 1024;
  test::SlowLink link(transport->target(), {.bytesPerSecond = 10'000'000, .receiveBuffer = kReceiveBuffer,
                                            .pauseAfter = 40'000, .untilLetGo = true});
  const double seconds = print(link, std::string("await \"") + GetParam().failure + "\" 60\n");
  // Once the pause is over the printer reads what reached it, and hears the end.
  link.letGo();
  const auto end = std::chrono::steady_clock::now() + 30s;
  while (link.carrying() > 0 && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(100ms);
  EXPECT_EQ(link.carrying(), 0u) << "the printer still reads the job";
  const std::string kept = transport->kept();
  std::printf("\"%s\" as the program ended %.1f s after launch; the printer read %zu of %zu bytes and kept %zu\n",
              GetParam().failure, seconds, link.taken(), theJob().pcl.size(), kept.size());
  EXPECT_TRUE(kept.empty()) << "the printer printed the failed job";
  // What it read before the pause (one read may pass the 40 KB by what its
  // buffer held) and what its buffer held then; the kernel doubles a
  // buffer for its bookkeeping.
  EXPECT_LE(link.taken(), 40'000u + 2 * 2 * kReceiveBuffer);
  if (auto* wsPrint = dynamic_cast<WsPrint*>(transport.get())) {
    EXPECT_EQ(wsPrint->device.cancelledJobs(), std::vector<std::string>{"42"}) << "the job it numbered is withdrawn";
  }
}

// The program dies (kill -9) in the middle of the job, as the printer
// reads 20 KB a second into a 64 KiB buffer: its connection ends in a
// reset, not in the normal end the kernel would give the socket of a
// program that died, and the printer gets no more than its buffer held.
// A protocol's printer drops the cut job and prints nothing; a raw printer,
// which has no way to tell a job's end, keeps the part it read.
TEST_P(SlowPrinter, WhoseProgramDiesMidJobGetsNoMoreThanItsBufferHeld) {
  constexpr size_t kRate = 20'000;  // bytes a second the printer reads
  test::SlowLink link(transport->target(), {.bytesPerSecond = kRate, .receiveBuffer = 64 * 1024});
  auto app = start(link, "await \"Printing complete\" 200\n");
  const bool underWay = [&] {
    for (auto end = std::chrono::steady_clock::now() + 120s; std::chrono::steady_clock::now() < end;) {
      if (link.taken() >= 60'000) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }();
  ASSERT_TRUE(underWay) << test::readFile(run.path() / "quorlane.log");
  const size_t readBefore = link.taken();
  const auto killed = std::chrono::steady_clock::now();
  app->signal(SIGKILL);
  EXPECT_EQ(app->wait(10s), 128 + SIGKILL);
  // The printer reads on at its pace until the program is gone with its
  // sockets, which takes a while on a busy machine.
  const double dying = std::chrono::duration<double>(std::chrono::steady_clock::now() - killed).count();
  const auto end = std::chrono::steady_clock::now() + 60s;
  while (link.carrying() > 0 && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(100ms);
  EXPECT_EQ(link.carrying(), 0u) << "the printer still reads the job";
  std::this_thread::sleep_for(2s);  // a job it took would be kept by now
  const std::string kept = transport->kept();
  std::printf("killed once the printer had read %zu bytes, gone %.2f s later; it read %zu of %zu in all and kept %zu\n",
              readBefore, dying, link.taken(), theJob().pcl.size(), kept.size());
  // One read of the printer may be under way as the program dies.
  EXPECT_LE(link.taken(), readBefore + 2 * 64 * 1024 + size_t(kRate * dying) + kRate / 10);
  if (dynamic_cast<Raw*>(transport.get())) {
    EXPECT_LT(kept.size(), theJob().pcl.size());
  } else {
    EXPECT_TRUE(kept.empty()) << "the printer printed the cut job";
  }
  transport->forget();
}

INSTANTIATE_TEST_SUITE_P(
    Transports, SlowHttpPrinter,
    ::testing::Values(Case{"Ipp", [] { return std::make_unique<Ipp>(); }, "The request timed out."},
                      Case{"WsPrint", [] { return std::make_unique<WsPrint>(); }, "The request timed out."}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Transports, SlowPrinter,
    ::testing::Values(Case{"Raw", [] { return std::make_unique<Raw>(); }, "Connection error"},
                      Case{"Lpd", [] { return std::make_unique<Lpd>(); }, "Check printer (error LPD 6.3)"},
                      Case{"Ipp", [] { return std::make_unique<Ipp>(); }, "The request timed out."},
                      Case{"WsPrint", [] { return std::make_unique<WsPrint>(); }, "The request timed out."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorlane
