// A job whose spool file cannot be written in Temp fails with what went
// wrong and where, whichever driver writes it and whichever transport keeps
// its job in a spool file before sending it, never as a printer fault.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "connectivity/senders/IppJobSender.h"
#include "connectivity/senders/LpdJobSender.h"
#include "connectivity/senders/WSDJobSender.h"
#include "integration/support/LoopbackServer.h"
#include "integration/support/SenderHarness.h"
#include "printing/drivers/Canon.h"
#include "printing/drivers/Epson.h"
#include "printing/drivers/Gutenprint.h"
#include "printing/drivers/Hplip.h"
#include "printing/drivers/HplipDriverStrings.h"
#include "printing/model/HXPaper.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

namespace fs = std::filesystem;

// Puts the world's printer on a real driver; answers the driver's library,
// which the registry holds only while the caller does.
using DriverSetup = std::function<std::shared_ptr<HXDriverLibrary>(test::SenderWorld&)>;

std::shared_ptr<HXDriverLibrary> useHplip(test::SenderWorld& world) {
  auto hplip = std::make_shared<Hplip>();
  world.useDriver(hplip, std::string(HplipDriverStrings::kPcl5e));
  return hplip;
}

std::shared_ptr<HXDriverLibrary> useGutenprint(test::SenderWorld& world) {
  auto gutenprint = std::make_shared<Gutenprint>();
  world.useDriver(gutenprint, "PostScript Level 2,0,ps2");
  return gutenprint;
}

std::shared_ptr<HXDriverLibrary> useEpson(test::SenderWorld& world) {
  auto epson = std::make_shared<Epson>();
  HXDriverLibrary::registerLibrary(HXPrinter::kLibraryEpson, epson);
  const auto driver = HXPrinter::composeDriver(HXPrinter::kLibraryEpson, "Stylus C88", "Epson Stylus C88");
  world.printer->setDriver(driver);
  world.printer->setDpi(360);
  world.printer->profile()->setDriver(driver);
  auto paper = std::make_shared<HXPaper>();
  paper->setServerId("15");
  world.printer->profile()->setPaper(paper);
  return epson;
}

std::shared_ptr<HXDriverLibrary> useCanon(test::SenderWorld& world) {
  auto canon = std::make_shared<Canon>();
  HXDriverLibrary::registerLibrary(HXPrinter::kLibraryCanon, canon);
  const auto driver = *canon->findDriver("Canon MG5200");
  world.printer->setDriver(driver);
  world.printer->profile()->setDriver(driver);
  canon->setDriverDetails(*world.printer);
  return canon;
}

TEST(SpoolFailure, ATempThatIsNoFolderFailsTheJobNamingItsSpoolFile) {
  test::TempDir run("spool-failure");
  const fs::path temp = run.path() / "a file";
  test::writeFile(temp, "not a folder");
  test::ScopedEnv tempSetting("QUORLANE_TEMP", temp.string());
  // A printer that is up; no job reaches it.
  test::LoopbackServer printer;
  const struct {
    const char* name;
    DriverSetup driver;
    const char* protocol;
    std::function<std::shared_ptr<JobSender>()> sender;
    const char* spoolFile;
  } cases[] = {
      {"HP kit over LPD", useHplip, "_printer._tcp.", [] { return std::make_shared<LpdJobSender>(); }, "lpd.job"},
      {"Gutenprint over LPD", useGutenprint, "_printer._tcp.", [] { return std::make_shared<LpdJobSender>(); },
       "lpd.job"},
      {"ESC/P-R over LPD", useEpson, "_printer._tcp.", [] { return std::make_shared<LpdJobSender>(); }, "lpd.job"},
      {"IVEC over LPD", useCanon, "_printer._tcp.", [] { return std::make_shared<LpdJobSender>(); }, "lpd.job"},
      {"HP kit over IPP", useHplip, "_ipp._tcp.", [] { return IppJobSender::sharedInstance(); }, "print.job"},
      {"Gutenprint over IPP", useGutenprint, "_ipp._tcp.", [] { return IppJobSender::sharedInstance(); },
       "print.job"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::SenderWorld world(printer.address(), c.protocol, 1, std::string("lp"));
    world.manager->width = 300;
    world.manager->height = 200;
    const auto driver = c.driver(world);
    auto sender = c.sender();
    test::startJob(*sender, 1);
    ASSERT_TRUE(world.manager->waitForEnd());
    EXPECT_EQ(world.manager->failure,
              "Cannot write the print job file " + (temp / c.spoolFile).string() + ": " + temp.string() +
                  " is not a folder");
    EXPECT_EQ(test::readFile(temp), "not a folder");
  }
}

}  // namespace
}  // namespace quorlane
