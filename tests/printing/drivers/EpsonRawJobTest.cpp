// A page of a real raw job reaches a loopback listener as ESC/P-R.

#include <gtest/gtest.h>

#include "printing/drivers/Epson.h"
#include "printing/model/HXPaper.h"
#include "support/EscprReader.h"
#include "support/RawPageCapture.h"

namespace quorlane {
namespace {

// The manager renders a 200 by 60 page in one colour, so the corner pixels inside it must carry
// that colour and pixels one step past the right or bottom edge must read white.
TEST(EpsonRawJobTest, ThePageArrivesAsRendered) {
  test::LoopbackServer server;
  test::SenderWorld world(server.address(), "_pdl-datastream._tcp.");
  world.manager->width = 200;
  world.manager->height = 60;
  world.manager->pageColor = 0xFF3366CC;
  auto epson = std::make_shared<Epson>();
  // Registering under the Epson key lets printRawPage resolve the composed driver string to this
  // instance.
  HXDriverLibrary::registerLibrary(HXPrinter::kLibraryEpson, epson);
  const auto driver = HXPrinter::composeDriver(HXPrinter::kLibraryEpson, "Stylus C88", "Epson Stylus C88");
  world.printer->setDriver(driver);
  world.printer->setDpi(360);
  world.printer->profile()->setDriver(driver);
  auto paper = std::make_shared<HXPaper>();
  paper->setServerId("15");
  world.printer->profile()->setPaper(paper);

  const auto received = test::printRawPage(world, server);
  // Clears the registration so later tests don't reach this instance.
  HXDriverLibrary::registerLibrary(HXPrinter::kLibraryEpson, {});

  const auto document = test::readEscpr(received);
  ASSERT_EQ(document.error, "");
  ASSERT_EQ(document.pages.size(), 1u);
  const auto& page = document.pages[0];
  EXPECT_TRUE(page.ended);
  for (const auto& [x, y, colour] : {std::tuple{0, 0, 0x3366CC}, std::tuple{199, 59, 0x3366CC},
                                     std::tuple{200, 0, 0xFFFFFF}, std::tuple{0, 60, 0xFFFFFF}}) {
    const uint8_t* p = page.at(x, y);
    // The three channel bytes are packed as 0xRRGGBB to compare with the low 24 bits of pageColor.
    EXPECT_EQ(p[0] << 16 | p[1] << 8 | p[2], colour) << x << "," << y;
  }
}

}  // namespace
}  // namespace quorlane
