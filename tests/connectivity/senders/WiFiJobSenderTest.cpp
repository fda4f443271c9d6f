/*
 * Runs WiFiJobSender jobs to a raw loopback printer through SenderWorld and checks what the print
 * manager was asked for, what the printer received and how the job ended. A job asks the manager
 * for each page of each copy, converts it through the world's library and writes it to one
 * connection, ending once with a failure text or none. The tests cover copy and page order,
 * printer settings taken at the start, colour modes, progress notifications, stopping, failures at
 * each stage, and time-outs on the virtual clock, including for LpdJobSender, which is used here
 * through a WiFiJobSender pointer.
 */
#include "connectivity/senders/WiFiJobSender.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "connectivity/senders/LpdJobSender.h"
#include "integration/support/LoopbackServer.h"
#include "integration/support/SenderHarness.h"
#include "platform/foundation/NotificationCenter.h"

namespace quorlane {
namespace {

using namespace std::chrono_literals;
using test::LoopbackServer;
using Request = test::TestPrintManager::Request;

// A raw job against a test peer that keeps everything it is sent.
struct RawJob {
  // Declared before world because world is built from server.address(), and members are built in
  // declaration order.
  LoopbackServer server;
  test::SenderWorld world;
  std::shared_ptr<WiFiJobSender> sender = std::make_shared<WiFiJobSender>();
  std::future<std::vector<uint8_t>> received;

  explicit RawJob(int32_t copies = 1) : world(server.address(), "_pdl-datastream._tcp.", copies) {
    // The peer accepts a single connection and keeps every byte it is sent.
    received = std::async(std::launch::async, [this] {
      auto peer = server.accept();
      return peer.receiveAll();
    });
  }
  // Ends the accept when a job never connects, as in the unreachable printer case, so the future's
  // destructor does not wait for ever.
  ~RawJob() { server.stopAccepting(); }
  void run(int64_t pages) {
    // An ASSERT failure returns from run only, so the calling test carries on with its checks.
    test::startJob(*sender, pages);
    ASSERT_TRUE(world.manager->waitForEnd());
  }
};

TEST(WiFiJobSenderTest, PagesRunInsideCopiesAndReachThePrinterInOrder) {
  RawJob job(2);
  job.run(3);
  auto& m = *job.world.manager;
  // Each request reads page, page count, copy, copy count: all three pages of copy 1, then all
  // three again for copy 2.
  EXPECT_EQ(m.requests, (std::vector<Request>{{1, 3, 1, 2}, {2, 3, 1, 2}, {3, 3, 1, 2}, {1, 3, 2, 2}, {2, 3, 2, 2},
                                               {3, 3, 2, 2}}));
  EXPECT_EQ(m.ends, 1);
  EXPECT_EQ(m.failure, std::nullopt);
  // Both copies of the three pages arrive in that order over one connection.
  EXPECT_EQ(job.received.get(), test::expectedJob(m, 3, 2));
}

TEST(WiFiJobSenderTest, TheJobKeepsThePrinterItStartedWith) {
  RawJob job;
  // The user changes the copies while the job runs; this job is not affected.
  job.world.manager->onRequest = [&](const Request&) { job.world.printer->profile()->setCopies(5); };
  job.run(1);
  EXPECT_EQ(job.world.manager->requests, (std::vector<Request>{{1, 1, 1, 1}}));
}

TEST(WiFiJobSenderTest, NoCopiesOrNoProfilePrintsOneCopy) {
  for (bool withProfile : {true, false}) {
    RawJob job;
    if (withProfile) {
      // Zero copies is printed as one copy.
      job.world.printer->profile()->setCopies(0);
    } else {
      // Without a profile, the driver is moved onto the printer itself, so the job still finds a
      // library.
      job.world.printer->setDriver(job.world.printer->profile()->driver());
      job.world.printer->setProfile(nullptr);
    }
    job.run(1);
    EXPECT_EQ(job.world.manager->requests, (std::vector<Request>{{1, 1, 1, 1}})) << withProfile;
    EXPECT_EQ(job.world.manager->failure, std::nullopt);
  }
}

TEST(WiFiJobSenderTest, FailuresEndTheJobOnceWithTheirText) {
  struct Case {
    std::string name;
    std::function<void(RawJob&)> arrange;
    std::string failure;
    size_t requests;
  } cases[] = {
      {"missing image", [](RawJob& j) { j.world.manager->missingPages = {2}; }, "No image", 2},
      {"unknown library",
       [](RawJob& j) { j.world.printer->profile()->setDriver(HXPrinter::composeDriver(7, "x", "X")); },
       "Printer error", 1},
      {"library failure",
       [](RawJob& j) {
         // The library's own text becomes the failure text; with none, "Printer error" is used.
         j.world.library->fails = true;
         j.world.library->failText = "Paper jam";
       },
       "Paper jam", 1},
      {"library failure without text", [](RawJob& j) { j.world.library->fails = true; }, "Printer error", 1},
      {"unreachable printer",
       [](RawJob& j) { j.world.printer->setAddress("127.0.0.1:" + std::to_string(LoopbackServer::closedPort())); },
       "Connection error", 0},
  };
  // Each failure ends the job once, and the request count shows where it stopped: after the second
  // page's request when that page is missing, after the first for library problems, and before any
  // page for an unreachable printer.
  for (auto& c : cases) {
    RawJob job;
    c.arrange(job);
    job.run(3);
    EXPECT_EQ(job.world.manager->ends, 1) << c.name;
    EXPECT_EQ(job.world.manager->failure, c.failure) << c.name;
    EXPECT_EQ(job.world.manager->requests.size(), c.requests) << c.name;
  }
}

TEST(WiFiJobSenderTest, APrinterThatHangsUpMidJobFailsIt) {
  LoopbackServer server;
  test::SenderWorld world(server.address(), "_pdl-datastream._tcp.");
  world.manager->width = 2000;
  world.manager->height = 2000;  // 12 MB of rows, more than any socket buffer
  auto peer = std::async(std::launch::async, [&] {
    auto p = server.accept();
    p.receiveExactly(1000);
  });  // the peer closes after 1000 bytes
  auto sender = std::make_shared<WiFiJobSender>();
  test::startJob(*sender, 1);
  ASSERT_TRUE(world.manager->waitForEnd());
  // The sender notices the dropped connection while still writing the page.
  EXPECT_EQ(world.manager->failure, "Connection error");
}

TEST(WiFiJobSenderTest, RowsComeInTheColourModeAskedFor) {
  struct Case {
    int32_t mode;
    bool landscape;
    std::string head;
    std::vector<uint8_t> pixel;
  } cases[] = {
      // Opaque red, whose luma is 76.
      {2, false, "PAGE 3 2\n", {0xFF, 0x00, 0x00}},
      {0, false, "PAGE 3 2\n", {179}},
      {1, false, "PAGE 3 2\n", {76, 76, 76}},
      {2, true, "PAGE 2 3\n", {0xFF, 0x00, 0x00}},
  };
  // The page is 3 by 2 pixels of one colour, so the expected data is the head, one pixel six times
  // and "END\n". Mode 2 writes three colour bytes, mode 1 the luma three times and mode 0 one
  // byte; landscape swaps the sizes in the head to 2 by 3.
  for (auto& c : cases) {
    RawJob job;
    auto& m = *job.world.manager;
    m.width = 3;
    m.height = 2;
    m.pageColor = 0xFFFF0000;
    job.world.library->colorMode = c.mode;
    job.world.printer->profile()->setLandscape(c.landscape);
    job.run(1);
    std::vector<uint8_t> expected(c.head.begin(), c.head.end());
    for (int i = 0; i < 6; ++i) expected.insert(expected.end(), c.pixel.begin(), c.pixel.end());
    for (char ch : std::string("END\n")) expected.push_back(static_cast<uint8_t>(ch));
    EXPECT_EQ(job.received.get(), expected) << c.mode << c.landscape;
  }
}

TEST(WiFiJobSenderTest, ProgressIsPostedInStepsOfMoreThanFivePercentPerPage) {
  RawJob job;
  // 200 rows give enough progress points for the spacing rule to show.
  job.world.manager->height = 200;
  std::vector<double> steps;
  auto observer = NotificationCenter::defaultCenter().addObserver(
      "SETPRINTPROGRESS", job.sender.get(),
      [&](const Notification& n) { steps.push_back(*n.userInfo.at("progress").real()); });
  job.run(2);
  ASSERT_FALSE(steps.empty());
  size_t restarts = 0;
  for (size_t i = 1; i < steps.size(); ++i) {
    // A drop marks the next page, as progress counts from 0 again for each page.
    if (steps[i] < steps[i - 1]) {
      ++restarts;  // the second page starts again from 0
      continue;
    }
    // Otherwise each posted value is more than 0.05 above the one before it.
    EXPECT_GT(steps[i], steps[i - 1] + 0.05);
  }
  EXPECT_EQ(restarts, 1u);
  // More than 5 % per step keeps each page to about 20 posts, so two pages stay under 40.
  EXPECT_LT(steps.size(), 40u);
}

TEST(WiFiJobSenderTest, StopEndsTheJobWithStopped) {
  // During a conversion, and while the print manager renders a page.
  for (bool duringConversion : {true, false}) {
    RawJob job;
    std::promise<void> reachedRow;
    std::atomic<bool> once{false};
    auto& lib = *job.world.library;
    if (duringConversion) {
      // At row 1 the library signals once, then holds the conversion until the stop reaches it, so
      // the stop arrives mid-conversion.
      lib.beforeRow = [&](int32_t row) {
        if (row == 1 && !once.exchange(true)) {
          reachedRow.set_value();
          while (!lib.stopped()) std::this_thread::sleep_for(1ms);
        }
      };
      // Another thread waits for that signal and then calls stop through the main loop.
      dispatch::global([&] {
        reachedRow.get_future().wait();
        dispatch::main([&] { job.sender->stop(); });
      });
    } else {
      job.world.manager->onRequest = [&](const Request& r) {
        // The first field is the page number, so the stop comes while page 2 is being rendered.
        if (std::get<0>(r) == 2) job.sender->stop();
      };
    }
    job.run(3);
    EXPECT_EQ(job.world.manager->failure, "Stopped") << duringConversion;
    EXPECT_EQ(job.world.manager->ends, 1);
    // Stop prevents any request after the second.
    EXPECT_LE(job.world.manager->requests.size(), 2u);
  }
}

TEST(WiFiJobSenderTest, PrintersThatStopListeningFailTheJobWithinTheirTimeOut) {
  // A raw printer that takes the connection but never reads, and an LPD
  // printer that never acknowledges; the limits run on the virtual clock.
  for (bool lpd : {false, true}) {
    ScopedVirtualClock clock;
    LoopbackServer server;
    test::SenderWorld world(server.address(), lpd ? "_printer._tcp." : "_pdl-datastream._tcp.", 1, "lp1");
    world.manager->width = 2000;
    world.manager->height = 2000;
    // LpdJobSender is a WiFiJobSender, so both cases run through the same pointer type.
    std::shared_ptr<WiFiJobSender> sender =
        lpd ? std::static_pointer_cast<WiFiJobSender>(std::make_shared<LpdJobSender>()) : std::make_shared<WiFiJobSender>();
    // The accepted peer is never read from, so the printer takes the connection and then stays
    // silent.
    auto peer = std::async(std::launch::async, [&] { return server.accept(); });
    test::startJob(*sender, 1);
    // The clock moves only once the printer has the connection, however
    // long that takes on a busy machine: the connect has its own limit.
    for (auto end = std::chrono::steady_clock::now() + 60s;
         peer.wait_for(0s) != std::future_status::ready && std::chrono::steady_clock::now() < end;) {
      // Pumps the main loop in real time, for at most 60 s, until the printer has accepted,
      // without moving the virtual clock.
      RunLoop::main().runPending();
      std::this_thread::sleep_for(1ms);
    }
    auto wallEnd = std::chrono::steady_clock::now() + 20s;
    while (world.manager->ends == 0 && std::chrono::steady_clock::now() < wallEnd) {
      RunLoop::main().runPending();
      // Each pass moves the clock on 100 ms after pumping the loop, until the job ends or 20 s of
      // wall time have passed.
      clock.clock().setNow(clock.clock().now() + 100ms);
      std::this_thread::sleep_for(1ms);
    }
    // The raw sender fails on its blocked write; the LPD sender never gets the acknowledgement of
    // its receive-job command and fails at that first step.
    EXPECT_EQ(world.manager->failure, lpd ? "Check printer (error LPD 5.2)" : "Connection error") << lpd;
    server.stopAccepting();
  }
}

}  // namespace
}  // namespace quorlane
