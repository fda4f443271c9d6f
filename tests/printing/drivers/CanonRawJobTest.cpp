// A page of a real raw job reaches a loopback listener, and one of a BJNP
// job a BJNP printer, as IVEC commands.

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "connectivity/senders/BJNPJobSender.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/JpegCodec.h"
#include "printing/drivers/Canon.h"
#include "support/FakeBjnpPrinter.h"
#include "support/IvecReader.h"
#include "support/RawPageCapture.h"

namespace quorlane {
namespace {

TEST(CanonRawJobTest, ThePageArrivesAsOneJpeg) {
  test::LoopbackServer server;
  test::SenderWorld world(server.address(), "_pdl-datastream._tcp.");
  // The manager's page size and fill colour are what the decoded image is checked against below.
  world.manager->width = 160;
  world.manager->height = 120;
  world.manager->pageColor = 0xFF20A040;
  auto canon = std::make_shared<Canon>();
  // Registered globally so the sender finds this instance. It is unregistered right after
  // printing, before any assertion can return early and leave it in place.
  HXDriverLibrary::registerLibrary(HXPrinter::kLibraryCanon, canon);
  const auto driver = *canon->findDriver("Canon MG5200");
  world.printer->setDriver(driver);
  world.printer->profile()->setDriver(driver);
  canon->setDriverDetails(*world.printer);

  const auto received = test::printRawPage(world, server);
  HXDriverLibrary::registerLibrary(HXPrinter::kLibraryCanon, {});

  const auto stream = test::readIvec(received);
  ASSERT_EQ(stream.error, "");
  // StartJob, SetConfiguration, SendData and EndJob; the third carries the JPEG.
  ASSERT_EQ(stream.commands.size(), 4u);
  EXPECT_EQ(stream.commands[1].parameters.at("papersize"), *world.printer->defaultPaperId());
  std::string error;
  const auto image = gfx::JpegCodec::decode(stream.commands[2].data.data(), stream.commands[2].data.size(), error);
  ASSERT_FALSE(image.isNull()) << error;
  EXPECT_EQ(std::tuple(image.width(), image.height()), std::tuple(160, 120));
  const uint32_t centre = image.pixel(80, 60);
  // Channels are read from the packed pixel at bits 16, 8 and 0. Each must be within 4 of the fill
  // colour's channel, allowing for JPEG loss.
  EXPECT_NEAR(int(centre >> 16 & 0xFF), 0x20, 4);
  EXPECT_NEAR(int(centre >> 8 & 0xFF), 0xA0, 4);
  EXPECT_NEAR(int(centre & 0xFF), 0x40, 4);
}

TEST(CanonRawJobTest, OverBjnpTheTransferReportsItsProgress) {
  test::FakeBjnpPrinter printer;
  test::SenderWorld world(printer.address(), "BJNP");
  // Large enough for the JPEG to fill several of the session's data blocks.
  world.manager->width = 1600;
  world.manager->height = 1200;
  auto canon = std::make_shared<Canon>();
  HXDriverLibrary::registerLibrary(HXPrinter::kLibraryCanon, canon);
  const auto driver = *canon->findDriver("Canon MG5300 series");
  world.printer->setDriver(driver);
  world.printer->profile()->setDriver(driver);
  std::vector<double> progress;
  std::mutex mutex;
  // Notifications may arrive from the sender's thread, so the vector is touched only under the
  // mutex.
  auto observer = NotificationCenter::defaultCenter().addObserver(
      "SETPRINTPROGRESS", canon.get(), [&](const Notification& note) {
        std::lock_guard lock(mutex);
        progress.push_back(note.userInfo.at("progress").real().value_or(-1));
      });

  auto sender = std::make_shared<BJNPJobSender>();
  test::startJob(*sender, 1);
  ASSERT_TRUE(world.manager->waitForEnd());
  HXDriverLibrary::registerLibrary(HXPrinter::kLibraryCanon, {});
  EXPECT_EQ(world.manager->failure, std::nullopt);

  const auto stream = test::readIvec(printer.seen().document);
  ASSERT_EQ(stream.error, "");
  ASSERT_EQ(stream.commands.size(), 4u);
  // The SendData command's datasize parameter must equal the bytes that actually followed it.
  EXPECT_EQ(stream.commands[2].data.size(), std::stoul(stream.commands[2].parameters.at("datasize")));
  std::lock_guard lock(mutex);
  // 0 and 0.1 before the image, a step for every block the printer took, 1
  // at the end.
  ASSERT_GE(progress.size(), 4u);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  // The third value is the first transfer step and must not be below 0.15.
  EXPECT_GE(progress[2], 0.15 - 1e-6);
  EXPECT_LE(progress[progress.size() - 2], 0.95 + 1e-6);
  EXPECT_EQ(progress.back(), 1.0);
}

}  // namespace
}  // namespace quorlane
