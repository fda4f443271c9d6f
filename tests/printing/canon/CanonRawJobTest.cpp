// A page of a real raw job reaches a loopback listener as IVEC commands.

#include <gtest/gtest.h>

#include "platform/graphics/JpegCodec.h"
#include "printing/drivers/Canon.h"
#include "support/IvecReader.h"
#include "support/RawPageCapture.h"

namespace quorlane {
namespace {

// One 160 x 120 page in a single colour is sent through the Canon MG5200 raw driver, and its IVEC
// stream must carry the page as a single JPEG.
TEST(CanonRawJobTest, ThePageArrivesAsOneJpeg) {
  test::LoopbackServer server;
  test::SenderWorld world(server.address(), "_pdl-datastream._tcp.");
  world.manager->width = 160;
  world.manager->height = 120;
  // The checks below read bytes 0x20, 0xA0 and 0x40 back from bits 16, 8 and 0 of the decoded
  // centre pixel.
  world.manager->pageColor = 0xFF20A040;
  auto canon = std::make_shared<Canon>();
  HXDriverLibrary::registerLibrary(HXPrinter::kLibraryCanon, canon);
  const auto driver = *canon->findDriver("Canon MG5200");
  world.printer->setDriver(driver);
  world.printer->profile()->setDriver(driver);
  canon->setDriverDetails(*world.printer);

  const auto received = test::printRawPage(world, server);
  // The Canon library is unregistered right after the print, so the registration does not last
  // beyond this test.
  HXDriverLibrary::registerLibrary(HXPrinter::kLibraryCanon, {});

  const auto stream = test::readIvec(received);
  ASSERT_EQ(stream.error, "");
  // Of the four commands, command 1 carries the paper size and command 2 carries the JPEG data.
  ASSERT_EQ(stream.commands.size(), 4u);
  EXPECT_EQ(stream.commands[1].parameters.at("papersize"), *world.printer->defaultPaperId());
  std::string error;
  const auto image = gfx::JpegCodec::decode(stream.commands[2].data.data(), stream.commands[2].data.size(), error);
  ASSERT_FALSE(image.isNull()) << error;
  EXPECT_EQ(std::tuple(image.width(), image.height()), std::tuple(160, 120));
  const uint32_t centre = image.pixel(80, 60);
  // JPEG is lossy, so each channel may differ by up to 4.
  EXPECT_NEAR(int(centre >> 16 & 0xFF), 0x20, 4);
  EXPECT_NEAR(int(centre >> 8 & 0xFF), 0xA0, 4);
  EXPECT_NEAR(int(centre & 0xFF), 0x40, 4);
}

}  // namespace
}  // namespace quorlane
