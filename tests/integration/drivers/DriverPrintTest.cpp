// Real documents through the real drivers (the HP kit's PCL, Gutenprint's
// PostScript) over every transport to real peers, and what arrived decoded:
// PCL by the tests' reader, PostScript by Ghostscript; and what each driver
// tells when the job's spool file cannot be written.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>

#include "connectivity/discovery/DiscoveredPrinterRecords.h"
#include "connectivity/discovery/WiFiScanner.h"
#include "connectivity/senders/IppJobSender.h"
#include "connectivity/senders/LpdJobSender.h"
#include "connectivity/senders/WSDJobSender.h"
#include "integration/support/DocumentPages.h"
#include "integration/support/LoopbackServer.h"
#include "integration/support/PeerProcess.h"
#include "integration/support/SenderHarness.h"
#include "printing/drivers/Canon.h"
#include "printing/drivers/Epson.h"
#include "printing/drivers/Gutenprint.h"
#include "printing/drivers/Hplip.h"
#include "printing/drivers/HplipDriverStrings.h"
#include "printing/model/HXPrinterList.h"
#include "support/FakeWsdPrinter.h"
#include "support/PclRasterReader.h"
#include "support/SourceTree.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

using Records = DiscoveredPrinterRecords;

// Started once for every test here. The IPP printers are of the kind the
// drivers write for and take what they write.
test::PeerEnvironment* const rawListener = test::PeerEnvironment::add("raw-listener.sh");
test::PeerEnvironment* const lpdServer =
    test::PeerEnvironment::add("lpd.sh", {"lp", test::binaryDir() + "/peers/lprng"});
test::PeerEnvironment* const pclPrinter =
    test::PeerEnvironment::add("ippeveprinter.sh", {"application/vnd.hp-PCL", "HP", "HP LaserJet 400"});
test::PeerEnvironment* const postScriptPrinter = test::PeerEnvironment::add(
    "ippeveprinter.sh", {"application/postscript", "Generic", "Generic PostScript Printer"});

const std::string kPostScriptDriver = "PostScript Level 2,0,ps2";
// Letter at 100 dpi: pages of real size that convert quickly.
const gfx::Size kPageSize{850, 1100};

enum class Transport { Raw, Lpd, Ipp };
enum class Language { Pcl, PostScript };

// The ink Ghostscript finds on each page of a PostScript document (the sum of
// its CMYK coverage); none when Ghostscript is not installed.
std::optional<std::vector<double>> inkPerPage(const std::string& postScript, const std::filesystem::path& folder) {
  if (std::system("command -v gs >/dev/null 2>&1") != 0) return std::nullopt;
  const auto file = folder / "document.ps";
  test::writeFile(file, postScript);
  const std::string command = "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=inkcov -sOutputFile=- '" + file.string() + "'";
  std::vector<double> pages;
  FILE* out = popen(command.c_str(), "r");
  char line[256];
  while (out && fgets(line, sizeof line, out)) {
    std::istringstream fields(line);
    double c = 0, m = 0, y = 0, k = 0;
    std::string model;
    if (fields >> c >> m >> y >> k >> model && model == "CMYK") pages.push_back(c + m + y + k);
  }
  if (out) pclose(out);
  return pages;
}

class DriverPrintTest : public ::testing::Test {
 protected:
  // The peer of a transport and language; skips when its program is not
  // installed, fails when it did not start.
  test::PeerProcess* peerFor(Transport transport, Language language) {
    auto* env = transport == Transport::Raw   ? rawListener
                : transport == Transport::Lpd ? lpdServer
                : language == Language::Pcl   ? pclPrinter
                                              : postScriptPrinter;
    if (env->notInstalled()) {
      skipped_ = env->error();
      return nullptr;
    }
    EXPECT_TRUE(env->peer()) << env->error();
    return env->peer();
  }
  // The same with the jobs it kept from earlier cases gone.
  test::PeerProcess* emptyPeerFor(Transport transport, Language language) {
    auto* peer = peerFor(transport, language);
    if (peer) clearJobs(*peer, transport);
    return peer;
  }
  static std::string jobFolder(Transport transport) { return transport == Transport::Lpd ? "out" : "jobs"; }

  static void clearJobs(test::PeerProcess& peer, Transport transport) {
    for (auto& file : peer.files(jobFolder(transport))) std::filesystem::remove(file);
  }

  // Checks that `documents`, in order, hold `pages` pages with ink in the language.
  void expectPagesWithInk(const std::vector<std::string>& documents, Language language, size_t pages) {
    size_t found = 0;
    for (auto& document : documents) {
      if (language == Language::Pcl) {
        auto pcl = test::readPcl(std::vector<uint8_t>(document.begin(), document.end()));
        EXPECT_EQ(pcl.error, "");
        for (auto& page : pcl.pages) {
          bool ink = false;
          for (int y = 0; y < page.height && !ink; ++y) {
            for (int x = 0; x < page.width && !ink; ++x) ink = page.black(x, y);
          }
          EXPECT_TRUE(ink) << "PCL page " << found + 1 << " is blank";
          ++found;
        }
      } else {
        auto ink = inkPerPage(document, folder_.path());
        if (!ink) GTEST_SKIP() << "Ghostscript is not installed";
        for (double coverage : *ink) {
          EXPECT_GT(coverage, 0.001) << "PostScript page " << found + 1 << " is blank";
          ++found;
        }
      }
    }
    EXPECT_EQ(found, pages);
  }

  test::TempDir folder_{"driver-print"};
  std::string skipped_;
};

TEST_F(DriverPrintTest, RealDocumentsPrintThroughEachDriverOverEachTransport) {
  struct Case {
    const char* name;
    Transport transport;
    Language language;
  } cases[] = {
      {"PCL over raw", Transport::Raw, Language::Pcl},
      {"PCL over LPD", Transport::Lpd, Language::Pcl},
      {"PCL over IPP", Transport::Ipp, Language::Pcl},
      {"PostScript over raw", Transport::Raw, Language::PostScript},
      {"PostScript over LPD", Transport::Lpd, Language::PostScript},
      {"PostScript over IPP", Transport::Ipp, Language::PostScript},
  };
  auto document = folder_.path() / "Two pages.pdf";
  ASSERT_TRUE(test::writeBarsPdf(document, 2));
  const auto pages = test::pdfPages(document, kPageSize);
  ASSERT_EQ(pages.size(), 2u);
  auto hplip = std::make_shared<Hplip>();
  auto gutenprint = std::make_shared<Gutenprint>();

  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* peer = emptyPeerFor(c.transport, c.language);
    if (!peer) {
      if (!skipped_.empty()) GTEST_SKIP() << skipped_;
      continue;
    }
    const char* protocol = c.transport == Transport::Raw   ? "_pdl-datastream._tcp."
                           : c.transport == Transport::Lpd ? "_printer._tcp."
                                                           : "_ipp._tcp.";
    const char* path = c.transport == Transport::Ipp ? "ipp/print" : "lp";
    test::SenderWorld world(peer->address(), protocol, 1, std::string(path));
    if (c.language == Language::Pcl) {
      world.useDriver(hplip, std::string(HplipDriverStrings::kPcl5e));
    } else {
      world.useDriver(gutenprint, kPostScriptDriver);
    }
    world.manager->documentPages = pages;
    std::shared_ptr<JobSender> sender;
    if (c.transport == Transport::Raw) sender = std::make_shared<WiFiJobSender>();
    if (c.transport == Transport::Lpd) sender = std::make_shared<LpdJobSender>();
    if (c.transport == Transport::Ipp) sender = IppJobSender::sharedInstance();
    test::startJob(*sender, 2);
    ASSERT_TRUE(world.manager->waitForEnd(std::chrono::seconds(120)));
    EXPECT_EQ(world.manager->failure, std::nullopt);

    // LPD makes every page a job of its own.
    auto documents = peer->waitForJobs(jobFolder(c.transport), c.transport == Transport::Lpd ? 2 : 1);
    expectPagesWithInk(documents, c.language, 2);
  }
}

TEST_F(DriverPrintTest, APrinterAddedByAddressPrintsToTheLpdQueueLp) {
  auto* peer = peerFor(Transport::Lpd, Language::Pcl);
  if (!peer) GTEST_SKIP() << skipped_;
  clearJobs(*peer, Transport::Lpd);
  // The probe finds this server's port as the LPD port.
  ASSERT_EQ(setenv("QUORLANE_LPD_PORT", std::to_string(peer->port()).c_str(), 1), 0);
  ASSERT_EQ(Records::lpdPort(), peer->port()) << "read before the server's port was known";
  // No Star printer answers: the Star probe must not reach the other peers' raw ports.
  test::ScopedEnv noStar("QUORLANE_STAR_PORT", std::to_string(test::LoopbackServer::closedPort()));

  test::SenderWorld world(peer->address(), "_printer._tcp.");
  std::filesystem::remove(HXPrinterList::path());
  world.scope.get().printerList = std::make_shared<HXPrinterList>();
  auto hplip = std::make_shared<Hplip>();  // the registry holds libraries weakly
  HXDriverLibrary::registerLibrary(HXPrinter::kLibraryHplip, hplip);
  auto scanner = WiFiScanner::create([] { return nullptr; });
  ASSERT_EQ(scanner->detectPrinterAtHost("127.0.0.1", nullptr), 0);
  ASSERT_EQ(world.scope.get().printerList->printers().size(), 1u);
  auto added = world.scope.get().printerList->printers().front();
  EXPECT_EQ(added->protocol(), Records::kLpdType);
  EXPECT_FALSE(added->lpdQueue());
  world.scope.get().currentPrinter = added;

  // A PDF of two pages and a photo, one job each page.
  auto document = folder_.path() / "Two pages.pdf";
  ASSERT_TRUE(test::writeBarsPdf(document, 2));
  world.manager->documentPages = test::pdfPages(document, kPageSize);
  world.manager->documentPages.push_back(test::photoPage(folder_.path(), kPageSize));
  auto sender = std::make_shared<LpdJobSender>();
  test::startJob(*sender, 3);
  ASSERT_TRUE(world.manager->waitForEnd(std::chrono::seconds(120)));
  EXPECT_EQ(world.manager->failure, std::nullopt);
  expectPagesWithInk(peer->waitForJobs(jobFolder(Transport::Lpd), 3), Language::Pcl, 3);
}

// A job whose spool file cannot be written in Temp (here a file stands in
// its place) fails with what went wrong and where, whichever driver writes
// it and whichever transport keeps its job in a spool file before sending,
// never as a fault of the printer, which is up and gets nothing.
// Senders of their own, whose spool file lies in the Temp a test sets: the
// process's one sender of each kind took its path when it was made.
struct FreshIppSender : IppJobSender {
  FreshIppSender() {}
};
struct FreshWsdSender : WSDJobSender {
  FreshWsdSender() {}
};

TEST_F(DriverPrintTest, ASpoolFileThatCannotBeWrittenFailsTheJobNamingIt) {
  const auto temp = folder_.path() / "a file";
  test::writeFile(temp, "not a folder");
  test::ScopedEnv tempSetting("QUORLANE_TEMP", temp.string());
  // Each case puts the world's printer on a real driver and answers its
  // library, which the registry holds only while the test does.
  using DriverSetup = std::function<std::shared_ptr<HXDriverLibrary>(test::SenderWorld&)>;
  const DriverSetup hplip = [](test::SenderWorld& world) {
    auto library = std::make_shared<Hplip>();
    world.useDriver(library, std::string(HplipDriverStrings::kPcl5e));
    return library;
  };
  const DriverSetup gutenprint = [](test::SenderWorld& world) {
    auto library = std::make_shared<Gutenprint>();
    world.useDriver(library, kPostScriptDriver);
    return library;
  };
  const DriverSetup epson = [](test::SenderWorld& world) {
    auto library = std::make_shared<Epson>();
    world.useDriver(library, HXPrinter::composeDriver(HXPrinter::kLibraryEpson, "Stylus C88", "Epson Stylus C88"));
    return library;
  };
  const DriverSetup canon = [](test::SenderWorld& world) {
    auto library = std::make_shared<Canon>();
    world.useDriver(library, *library->findDriver("Canon MG5200"));
    return library;
  };
  const struct {
    const char* name;
    const DriverSetup& driver;
    Transport transport;
    Language language;
  } cases[] = {
      {"HP kit over LPD", hplip, Transport::Lpd, Language::Pcl},
      {"Gutenprint over LPD", gutenprint, Transport::Lpd, Language::PostScript},
      {"ESC/P-R over LPD", epson, Transport::Lpd, Language::Pcl},
      {"IVEC over LPD", canon, Transport::Lpd, Language::Pcl},
      {"HP kit over IPP", hplip, Transport::Ipp, Language::Pcl},
      {"Gutenprint over IPP", gutenprint, Transport::Ipp, Language::PostScript},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* peer = emptyPeerFor(c.transport, c.language);
    if (!peer) {
      if (!skipped_.empty()) GTEST_SKIP() << skipped_;
      continue;
    }
    const bool lpd = c.transport == Transport::Lpd;
    test::SenderWorld world(peer->address(), lpd ? "_printer._tcp." : "_ipp._tcp.", 1,
                            std::string(lpd ? "lp" : "ipp/print"));
    world.manager->width = 300;
    world.manager->height = 200;
    const auto library = c.driver(world);
    std::shared_ptr<JobSender> sender = std::make_shared<FreshIppSender>();
    if (lpd) sender = std::make_shared<LpdJobSender>();
    test::startJob(*sender, 1);
    ASSERT_TRUE(world.manager->waitForEnd(std::chrono::seconds(60)));
    EXPECT_EQ(world.manager->failure, "Cannot write the print job file " +
                                          (temp / (lpd ? "lpd.job" : "print.job")).string() + ": " + temp.string() +
                                          " is not a folder");
    EXPECT_EQ(test::readFile(temp), "not a folder");
    EXPECT_TRUE(peer->files(jobFolder(c.transport)).empty());
  }

  // WSD keeps its job in the same spool file as IPP, once the printer has
  // given it a job.
  SCOPED_TRACE("HP kit over WSD");
  test::FakeWsdPrinter wsd;
  test::SenderWorld world(wsd.printServiceUrl(), "WSD/WPRT");
  const auto library = hplip(world);
  test::startJob(*std::make_shared<FreshWsdSender>(), 1);
  ASSERT_TRUE(world.manager->waitForEnd(std::chrono::seconds(60)));
  EXPECT_EQ(world.manager->failure, "Cannot write the print job file " + (temp / "print.job").string() + ": " +
                                        temp.string() + " is not a folder");
  EXPECT_EQ(wsd.requests().size(), 1u) << "the job is made, no document sent";
}

}  // namespace
}  // namespace quorlane
