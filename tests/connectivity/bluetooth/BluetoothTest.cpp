/*
 * Tests the Bluetooth printing path: a scanner turns accessories described in a folder into
 * printer records, a shared session controller opens, writes to and reads from the selected
 * accessory, and job senders turn rendered pages into Able band commands or Star raster.
 * BluetoothTest gives each test fresh globals with an emptied printer list, a scanner and an
 * observer that counts scan-finished posts; scan() waits on that count. BluetoothJobTest adds a
 * print manager that serves pages and records each page request, the job's end and any failure.
 * TearDown closes the shared session so no test inherits an open device.
 */
#include <gtest/gtest.h>

#include <map>

#include "connectivity/bluetooth/BluetoothScanner.h"
#include "connectivity/bluetooth/EADSessionController.h"
#include "connectivity/senders/BluetoothJobSender.h"
#include "connectivity/senders/StarMicronJobSender.h"
#include "integration/support/SenderHarness.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/NotificationCenter.h"
#include "printing/model/HXPaper.h"
#include "printing/model/HXPrinterList.h"
#include "support/FakeStarPrinter.h"
#include "support/PtyAccessory.h"

namespace quorlane {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

// Returns false when ten seconds pass before done holds, so the ASSERTs around it fail a hung test
// instead of stalling the run.
bool runUntil(const std::function<bool()>& done) { return RunLoop::main().runUntil(done, std::chrono::seconds(10)); }

// Globals with a printer list; the shared session starts closed.
class BluetoothTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Deletes the saved list file before the new HXPrinterList is made, so a record written by an
    // earlier test cannot leak into this one.
    std::filesystem::remove(HXPrinterList::path());
    globals_.get().printerList = std::make_shared<HXPrinterList>();
    globals_.get().bluetoothScanner = scanner_;
    // finished_ keeps the observer alive for the whole test; each post raises scans_, which scan()
    // resets and then waits on.
    finished_ = NotificationCenter::defaultCenter().addObserver(BluetoothScanner::kScanFinishedNotification, nullptr,
                                                                [this](const Notification&) { ++scans_; });
  }
  void TearDown() override { EADSessionController::sharedController()->closeSession(); }

  HXPrinterList& list() { return *globals_.get().printerList; }
  std::shared_ptr<HXPrinter> printerTitled(const std::string& title) {
    for (const auto& printer : list().printers()) {
      if (printer->title() == title) return printer;
    }
    return nullptr;
  }
  // Scans and waits until the Star search has come back too.
  void scan(int expectedPosts) {
    // Reset first so posts from an earlier scan do not count; the wait is for at least
    // expectedPosts, so extra posts still pass.
    scans_ = 0;
    scanner_->scan();
    ASSERT_TRUE(runUntil([&] { return scans_ >= expectedPosts; }));
  }

  ScopedGlobals globals_;
  test::AccessoriesFolder folder_;
  std::shared_ptr<BluetoothScanner> scanner_ = std::make_shared<BluetoothScanner>();
  NotificationCenter::Observer finished_;
  int scans_ = 0;
};

TEST_F(BluetoothTest, ScanMakesARecordPerAblePrinterAndOneForEachStarPort) {
  test::PtyAccessory first(folder_, "able1", "Able Systems Ltd", "AP1300", "com.able-systems.www");
  test::PtyAccessory second(folder_, "able2", "Able", "AP1400", "com.other,com.bluegiga.iwrap");
  test::PtyAccessory other(folder_, "headset", "Sound Co", "H1", "com.sound");
  test::PtyAccessory star(folder_, "star1", "Star Micronics", "SM-L200", "jp.star-m.starpro");
  // A described printer whose device is gone is not connected.
  folder_.describe("gone", "/nonexistent/rfcomm9", "Able", "AP9", "com.able-systems.www");

  // One post per accessory and one after the Star search.
  scan(5);
  auto a1300 = printerTitled("Able AP1300");
  auto a1400 = printerTitled("Able AP1400");
  auto starPrinter = printerTitled("SM-L200");
  ASSERT_TRUE(a1300 && a1400 && starPrinter);
  // Three records: the two Able accessories and the Star port. The headset's protocol makes none,
  // and the described "gone" device would have been titled "Able AP9" and is absent.
  EXPECT_EQ(list().printers().size(), 3u);
  EXPECT_EQ(a1300->publicId(), "BT:able1");
  EXPECT_EQ(starPrinter->publicId(), "BT:star1");
  EXPECT_EQ(a1300->type(), HXPrinter::kTypeBluetooth);
  EXPECT_EQ(a1300->discovery(), HXPrinter::kDiscoveryBluetooth);
  EXPECT_TRUE(a1300->online());
  EXPECT_TRUE(a1300->hasLandscape());
  EXPECT_EQ(a1300->protocol(), "com.able-systems.www");
  // The AP1400 lists two protocols separated by a comma, and its record keeps the first one.
  EXPECT_EQ(a1400->protocol(), "com.other");
  EXPECT_EQ(starPrinter->address(), "BT:star1");
  EXPECT_FALSE(starPrinter->hasLandscape());
  // Three is the two Able records plus the Star record.
  EXPECT_EQ(scanner_->thermalPrintersCount(), 3u);

  // The seventh paper is checked value by value: its stored height 5588 is twice its display
  // height 2794, while its stored width 529 is less than its display width 578.
  ASSERT_EQ(a1300->papers().size(), 7u);
  const auto& roll7 = *a1300->papers()[6];
  EXPECT_EQ(roll7.serverId(), "paper_id_roll7");
  EXPECT_EQ(roll7.displayWidth(), 578);
  EXPECT_EQ(roll7.width(), 529);
  EXPECT_EQ(roll7.displayHeight(), 2794);
  EXPECT_EQ(roll7.height(), 5588);

  // Printers no longer found stay listed, offline.
  second.hangUp();
  // Hanging up alone leaves the description in place; removing the file as well makes the AP1400
  // absent from the next scan.
  std::filesystem::remove(folder_.path() / "able2.accessory");
  scan(4);
  EXPECT_TRUE(printerTitled("Able AP1300")->online());
  EXPECT_FALSE(a1400->online());
}

TEST_F(BluetoothTest, SelectedAblePrinterGetsItsSessionAndADisconnectTakesOnlyItOffline) {
  test::PtyAccessory able(folder_, "able1", "Able", "AP1300", "com.able-systems.www");
  scan(2);
  auto printer = printerTitled("Able AP1300");
  ASSERT_TRUE(printer);
  // Selecting alone opens nothing; the scan that follows is what gives the selected printer its
  // session.
  list().setSelectedPrinter(printer);
  scan(2);
  auto controller = EADSessionController::sharedController();
  ASSERT_TRUE(controller->sessionIsOpen());

  // Writes reach the device; what it sends is buffered for reading.
  EADSessionController::writeHex("1B2A200800");
  EADSessionController::writeString("abc");
  // writeHex sends the five bytes its text spells, and writeString sends "abc" followed by a zero
  // byte.
  EXPECT_EQ(able.read(), (Bytes{0x1B, 0x2A, 0x20, 0x08, 0x00, 'a', 'b', 'c', 0x00}));
  int received = 0;
  auto observer = NotificationCenter::defaultCenter().addObserver(
      EADSessionController::kDataReceivedNotification, controller.get(), [&](const Notification&) { ++received; });
  ASSERT_TRUE(able.write({1, 2, 3, 4, 5, 6}));
  ASSERT_TRUE(runUntil([&] { return controller->readBytesAvailable() == 6; }));
  EXPECT_GE(received, 1);
  // Asking for more than the six buffered bytes gives nothing and consumes nothing: the next read
  // of four still gets 1 to 4 and leaves two.
  EXPECT_EQ(controller->readData(10), std::nullopt);
  EXPECT_EQ(controller->readData(4), (Bytes{1, 2, 3, 4}));
  EXPECT_EQ(controller->readBytesAvailable(), 2u);

  // A Wi-Fi printer selected meanwhile stays online when the accessory goes.
  auto wifi = std::make_shared<HXPrinter>();
  wifi->setType(HXPrinter::kTypeWiFi);
  wifi->setPublicId("wifi");
  wifi->setOnline(true);
  list().addPrinter(wifi);
  list().setSelectedPrinter(wifi);
  // The Wi-Fi printer is selected when the accessory hangs up, so only the Bluetooth record loses
  // its online flag.
  able.hangUp();
  ASSERT_TRUE(runUntil([&] { return !controller->sessionIsOpen(); }));
  EXPECT_FALSE(printer->online());
  EXPECT_TRUE(wifi->online());
}

TEST_F(BluetoothTest, TwoPrintersOfOneModelAreTwoPrintersAndAStoredOneKeepsItsChoices) {
  // Chosen in an earlier version, which knew a printer by its model alone.
  auto stored = std::make_shared<HXPrinter>();
  stored->setType(HXPrinter::kTypeBluetooth);
  stored->setTitle("SM-L200");
  // Its public id is the bare model name, unlike the "BT:<name>" ids that a scan gives.
  stored->setPublicId("SM-L200");
  list().addPrinter(stored);
  list().setSelectedPrinter(stored);
  stored->profile()->setCopies(2);

  test::PtyAccessory counter(folder_, "Counter", "Star Micronics", "SM-L200", "jp.star-m.starpro");
  test::PtyAccessory kitchen(folder_, "Kitchen", "Star Micronics", "SM-L200", "jp.star-m.starpro");
  test::PtyAccessory able1(folder_, "till1", "Able", "AP1300", "com.able-systems.www");
  test::PtyAccessory able2(folder_, "till2", "Able", "AP1300", "com.able-systems.www");
  scan(5);
  // The second scan must not duplicate records: four ids in byId and four list entries show that
  // every id appears once.
  scan(5);
  std::map<std::string, std::shared_ptr<HXPrinter>> byId;
  for (const auto& printer : list().printers()) byId[printer->publicId().value_or("")] = printer;
  ASSERT_EQ(byId.size(), 4u);
  ASSERT_EQ(list().printers().size(), 4u);
  // The stored printer is the first of its model found, with its choices.
  EXPECT_NE(byId["BT:Counter"] == stored, byId["BT:Kitchen"] == stored);
  // The adopted record's address follows its new "BT:" public id, so a job reaches the right
  // device.
  EXPECT_EQ(stored->address(), stored->publicId());
  EXPECT_EQ(stored->profile()->copies(), 2);
  EXPECT_EQ(list().selectedPrinter(), stored);
  EXPECT_EQ(byId["BT:Counter"]->description(), "Counter");
  EXPECT_EQ(byId["BT:Kitchen"]->address(), "BT:Kitchen");
  EXPECT_EQ(scanner_->thermalPrintersCount(), 4u);

  // The second till of one model gets the session on its own device.
  list().setSelectedPrinter(byId["BT:till2"]);
  scan(5);
  auto controller = EADSessionController::sharedController();
  ASSERT_TRUE(controller->sessionIsOpen());
  EADSessionController::writeString("x");
  EXPECT_EQ(able2.read(), (Bytes{'x', 0x00}));
  able2.hangUp();
  ASSERT_TRUE(runUntil([&] { return !controller->sessionIsOpen(); }));
  EXPECT_FALSE(byId["BT:till2"]->online());
  EXPECT_TRUE(byId["BT:till1"]->online());
}

TEST_F(BluetoothTest, HexTextStopsAtTheFirstBadPair) {
  // A pair that is not two hex digits ends the conversion and keeps the bytes before it: "0A0"
  // loses its odd last digit, "0A0G0A" stops at "0G", and empty text gives no bytes.
  const std::pair<std::string, Bytes> cases[] = {
      {"1B2A200800", {0x1B, 0x2A, 0x20, 0x08, 0x00}},
      {"0A0", {0x0A}},
      {"0A0G0A", {0x0A}},
      {"ff\xc3\xa9", {0xFF}},
      {"", {}},
  };
  for (const auto& [text, bytes] : cases) EXPECT_EQ(EADSessionController::bytesFromHex(text), bytes) << text;
  // Text that the windows1252 conversion cannot map gives nullopt, not a partial byte run.
  EXPECT_EQ(EADSessionController::windows1252("caf\xc3\xa9"), (Bytes{'c', 'a', 'f', 0xE9}));
  EXPECT_EQ(EADSessionController::windows1252("\xe4\xb8\xad"), std::nullopt);
}

TEST(BluetoothJobSenderTest, AbleIsAWholeWordOfTheTitle) {
  // The match ignores case and needs "Able" as a whole word, so "Portable" and "Cable-5" do not
  // count.
  EXPECT_TRUE(BluetoothJobSender::isAbleTitle("Able AP1300"));
  EXPECT_TRUE(BluetoothJobSender::isAbleTitle("my ABLE printer"));
  EXPECT_FALSE(BluetoothJobSender::isAbleTitle("Portable"));
  EXPECT_FALSE(BluetoothJobSender::isAbleTitle("Cable-5"));
  EXPECT_FALSE(BluetoothJobSender::isAbleTitle("SM-L200"));
}

TEST(BluetoothJobSenderTest, AblePagesAreBandsOfTwentyFourDotRows) {
  // 384 x 500: 20 whole bands; the last 20 rows are not printed.
  auto text = BluetoothJobSender::ablePageText(test::solidPage(384, 500, 0xFF000000u));
  // 500 rows make 20 bands of 24 rows (480 rows). Each band is 384 / 8 = 48 blocks of 10 header
  // characters plus 48 hex characters (24 bytes), so 20 × 48 × 58 = 55,680 characters.
  ASSERT_EQ(text.size(), 20u * 48u * (10u + 48u));
  EXPECT_EQ(text.substr(0, 10), "1B2A200800");
  EXPECT_EQ(text.substr(10, 48), std::string(48, 'f'));

  // S = 300: odd columns; S = 500: every third column.
  auto group = [](uint32_t argb) {
    auto page = BluetoothJobSender::ablePageText(test::solidPage(384, 24, argb));
    return page.substr(10, 48);
  };
  EXPECT_EQ(group(0xFF646464u), "000000ffffff000000ffffff000000ffffff000000ffffff");
  EXPECT_EQ(group(0xFFA6A6A7u), "ffffff000000000000ffffff000000000000ffffff000000");
  // White prints nothing, so a white group is all zeros.
  EXPECT_EQ(group(0xFFFFFFFFu), std::string(48, '0'));
}

// select() sets the current printer in globals_, not in the printer list. manager_'s initializer
// runs after the base class has built globals_, so it can install itself there.
class BluetoothJobTest : public BluetoothTest {
 protected:
  // A selected Bluetooth printer of `title` at `address`, `copies` copies.
  void select(const std::string& title, const std::string& address, int32_t copies) {
    auto printer = std::make_shared<HXPrinter>();
    printer->setType(HXPrinter::kTypeBluetooth);
    printer->setTitle(title);
    printer->setPublicId(title);
    printer->setAddress(address);
    printer->setOnline(true);
    auto profile = std::make_shared<HXProfile>();
    profile->setCopies(copies);
    printer->setProfile(profile);
    globals_.get().currentPrinter = printer;
  }
  std::shared_ptr<test::TestPrintManager> manager_ = [this] {
    auto manager = std::make_shared<test::TestPrintManager>();
    globals_.get().printManager = manager;
    return manager;
  }();
};

TEST_F(BluetoothJobTest, AnAbleJobReachesThePrinterAsItsCommandStream) {
  test::PtyAccessory able(folder_, "able1", "Able", "AP1300", "com.able-systems.www");
  // Collection starts before the job, so able.collected() holds every byte the job sends.
  able.collect();
  auto controller = EADSessionController::sharedController();
  controller->setupControllerForAccessory(accessory::AccessoryManager::accessoryNamed("able1"),
                                          "com.able-systems.www");
  ASSERT_TRUE(controller->openSession());
  select("Able AP1300", "", 2);
  manager_->width = 384;
  manager_->height = 48;
  manager_->pageColor = 0xFF000000u;

  auto sender = std::make_shared<BluetoothJobSender>();
  test::startJob(*sender, 1);
  ASSERT_TRUE(manager_->waitForEnd());
  EXPECT_EQ(manager_->failure, std::nullopt);

  // Each copy of the 48-row page starts with 1B 21 03 and is followed by 2 bands × 48 blocks. Each
  // block is the 5-byte header plus 24 black bytes.
  Bytes page = {0x1B, 0x21, 0x03};
  for (int block = 0; block < 2 * 48; ++block) {
    page.insert(page.end(), {0x1B, 0x2A, 0x20, 0x08, 0x00});
    page.insert(page.end(), 24, 0xFF);
  }
  Bytes job = page;
  job.insert(job.end(), page.begin(), page.end());
  // Both copies are sent back to back, and the job then ends with five line feeds; one page
  // request is made per copy.
  job.insert(job.end(), 5, 0x0A);
  EXPECT_EQ(able.collected(), job);
  EXPECT_EQ(manager_->requests.size(), 2u);
}

TEST_F(BluetoothJobTest, AnAbleJobFailsWithoutASessionAndACancelEndsItOnce) {
  select("Able AP1300", "", 1);
  auto sender = std::make_shared<BluetoothJobSender>();
  test::startJob(*sender, 2);
  ASSERT_TRUE(manager_->waitForEnd());
  // With no open session, the job ends at once with kNotConnected.
  EXPECT_EQ(manager_->failure, BluetoothJobSender::kNotConnected);

  // Cancelled while its first page waits for the printer, which reads nothing.
  test::PtyAccessory able(folder_, "able1", "Able", "AP1300", "com.able-systems.www");
  auto controller = EADSessionController::sharedController();
  controller->setupControllerForAccessory(accessory::AccessoryManager::accessoryNamed("able1"),
                                          "com.able-systems.www");
  ASSERT_TRUE(controller->openSession());
  // The manager's counters are cleared so that the second job's end, failure and requests are
  // checked on their own.
  manager_->ends = 0;
  manager_->failure.reset();
  manager_->width = 384;
  manager_->height = 2400;
  manager_->pageColor = 0xFF000000u;
  manager_->requests.clear();
  sender = std::make_shared<BluetoothJobSender>();
  test::startJob(*sender, 3);
  ASSERT_TRUE(runUntil([&] { return manager_->requests.size() == 1; }));
  // Running pending work lets the first page begin writing before stop() is called. The 200 ms run
  // afterwards shows that no second end and no further page request follow.
  RunLoop::main().runPending();
  sender->stop();
  EXPECT_EQ(manager_->failure, "Stopped");
  RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_EQ(manager_->ends, 1);
  EXPECT_EQ(manager_->requests.size(), 1u);
  EXPECT_FALSE(controller->sessionIsOpen());
}

// An Able printer that stops reading ends the job within the idle limit, as
// a network printer does; it got no more than its buffer holds.
TEST_F(BluetoothJobTest, AnAblePrinterThatStopsReadingEndsTheJobWithinTheIdleLimit) {
  // The idle limit is lowered to 2 seconds so that a stalled printer ends the job long before the
  // 60-second wait.
  test::ScopedEnv idle("QUORLANE_HTTP_IDLE_SECONDS", "2");
  test::PtyAccessory able(folder_, "able1", "Able", "AP1300", "com.able-systems.www");
  auto controller = EADSessionController::sharedController();
  controller->setupControllerForAccessory(accessory::AccessoryManager::accessoryNamed("able1"),
                                          "com.able-systems.www");
  ASSERT_TRUE(controller->openSession());
  select("Able AP1300", "", 1);
  manager_->width = 384;
  manager_->height = 2400;  // some 150 KB of commands, more than the link buffers
  manager_->pageColor = 0xFF000000u;
  auto sender = std::make_shared<BluetoothJobSender>();
  test::startJob(*sender, 3);
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return manager_->ends > 0; }, std::chrono::seconds(60)));
  EXPECT_EQ(manager_->failure, BluetoothJobSender::kStoppedReading);
  EXPECT_EQ(manager_->ends, 1);
  EXPECT_EQ(manager_->requests.size(), 1u) << "no page after the one the printer stopped on";
  EXPECT_FALSE(controller->sessionIsOpen());
  able.collect();
  const auto received = able.collected();
  EXPECT_GT(received.size(), 0u);
  // The page text is hex, so half its length is the page's byte count. Receiving less than that
  // shows the job ended with most of the page unsent.
  EXPECT_LT(received.size(), BluetoothJobSender::ablePageText(test::solidPage(384, 2400, 0xFF000000u)).size() / 2)
      << "the printer read only what its buffer took";
}

TEST_F(BluetoothJobTest, AStarPageGoesThroughItsBluetoothPort) {
  test::PtyAccessory port(folder_, "star1", "Star Micronics", "SM-L200", "jp.star-m.starpro");
  test::FakeStarPrinter printer(port.master());
  select("SM-L200", "BT:star1", 1);
  manager_->pageColor = 0xFF000000u;
  auto sender = std::make_shared<BluetoothJobSender>();
  test::startJob(*sender, 1);
  ASSERT_TRUE(manager_->waitForEnd());
  EXPECT_EQ(manager_->failure, std::nullopt);
  // StarPRNT raster at 384 dots: 48 bytes a line, all black, then the cut.
  auto data = printer.data();
  // The raster header gives 48 bytes a line, which is 384 dots / 8. The first data byte 0xFF is a
  // black line's first byte.
  const Bytes start = {0x1B, 0x40, 0x1B, 0x2A, 0x72, 0x41, 'b', 48, 0};
  ASSERT_GT(data.size(), start.size() + 48);
  EXPECT_TRUE(std::equal(start.begin(), start.end(), data.begin()));
  EXPECT_EQ(data[start.size()], 0xFF);
  // The last seven bytes end the raster and cut the paper.
  EXPECT_EQ(Bytes(data.end() - 7, data.end()), (Bytes{0x1B, 0x2A, 0x72, 0x42, 0x1B, 0x64, 0x03}));
}

TEST_F(BluetoothJobTest, StarNetworkJobsOpenThePortForEveryPage) {
  test::FakeStarPrinter printer;
  // The address is the fake's port name without its first four characters; the type is then
  // switched to Wi-Fi so the network path is used.
  select("SM-T300i", printer.portName().substr(4), 2);
  globals_.get().currentPrinter->setType(HXPrinter::kTypeWiFi);
  auto sender = std::make_shared<StarMicronJobSender>();
  test::startJob(*sender, 3);
  ASSERT_TRUE(manager_->waitForEnd());
  EXPECT_EQ(manager_->failure, std::nullopt);
  // startJob's 3 with the printer's 2 copies gives 6 page requests, and each one opens its own
  // connection.
  EXPECT_EQ(printer.connections(), 6);
  EXPECT_EQ(manager_->requests.size(), 6u);

  // No printer at the address: the first page fails the job.
  select("SM-T300i", "127.0.0.1:" + std::to_string(test::LoopbackServer::closedPort()), 1);
  manager_->ends = 0;
  manager_->requests.clear();
  sender = std::make_shared<StarMicronJobSender>();
  test::startJob(*sender, 3);
  ASSERT_TRUE(manager_->waitForEnd());
  EXPECT_EQ(manager_->failure, "Fail to Open Port");
  EXPECT_EQ(manager_->requests.size(), 1u);

  // Bitmap width is chosen from the title, ignoring case. A title the sender does not know gives
  // 0.
  EXPECT_EQ(StarMicronJobSender::bitmapWidthForTitle("sm-t300i"), 576);
  EXPECT_EQ(StarMicronJobSender::bitmapWidthForTitle("sm-l220"), 384);
  EXPECT_EQ(StarMicronJobSender::bitmapWidthForTitle("tsp143"), 0);
}

}  // namespace
}  // namespace quorlane
