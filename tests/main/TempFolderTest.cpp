// The Temp folder a user's setting names, as quorlane meets it at a start
// and when it spools a print job: a folder of the user's content is never
// emptied, one the program made is, and one it cannot use is told, at the
// start and by the job that needed it, with its path.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "connectivity/discovery/DiscoveredPrinterRecords.h"
#include "integration/support/ChildProcess.h"
#include "integration/support/LoopbackServer.h"
#include "integration/support/StoredPrinterRun.h"
#include "support/SourceTree.h"
#include "support/TempDir.h"
#include "support/TestDocuments.h"

namespace quorlane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The program's folders where a user who set nothing has them, under a data
// home of the test's own.
class TempFolderTest : public ::testing::Test {
 protected:
  test::TempDir run{"temp-folder"};
  const fs::path own = run.path() / "data" / "quorlane";
  const fs::path sharedItems = own / "group" / "SharedItems";
  const fs::path contacts = own / "Contacts";
  const fs::path pictures = run.path() / "Pictures";
  test::ScopedEnv dataHome{"XDG_DATA_HOME", (run.path() / "data").string()};
  test::ScopedEnv defaultDocuments{"QUORLANE_DOCUMENTS", ""};
  test::ScopedEnv defaultGroup{"QUORLANE_GROUP", ""};
  test::ScopedEnv defaultInbox{"QUORLANE_INBOX", ""};
  test::ScopedEnv defaultContacts{"QUORLANE_CONTACTS", ""};
  test::ScopedEnv picturesFolder{"QUORLANE_PICTURES", pictures.string()};
  test::ScopedEnv quiet{"QUORLANE_DISCOVERY_QUIET", "1"};
  test::ScopedEnv noDisplay{"DISPLAY", ""};
  test::ScopedEnv noWayland{"WAYLAND_DISPLAY", ""};

  // A start that ends at once, with Temp set to `temp` (unset when empty);
  // answers what it said.
  std::string start(const std::string& temp) {
    test::ScopedEnv tempSetting("QUORLANE_TEMP", temp);
    test::writeFile(run.path() / "idle.quorlane", "wait 1\n");
    const fs::path log = run.path() / ("start-" + std::to_string(++starts) + ".log");
    test::ChildProcess quorlane(
        {test::binaryDir() + "/bin/quorlane", "--headless", "--script", (run.path() / "idle.quorlane").string()}, log);
    EXPECT_EQ(quorlane.wait(60s), 0) << test::readFile(log);
    return test::readFile(log);
  }

  int starts = 0;
};

// SharedItems, the contacts, the photo library and a folder of the data
// folder that the program did not make, named straight or through a link:
// a start removes nothing there. An empty album named as Temp is not taken
// for the program's, so the shared images that come later stay too.
TEST_F(TempFolderTest, AStartEmptiesNoFolderOfTheUsersContent) {
  const fs::path album = sharedItems / "Album.imgprint";
  const fs::path mine = own / "mine";
  fs::create_directories(album);
  const std::vector<fs::path> files = {sharedItems / "A shared note.pdf", contacts / "friend.vcf",
                                       pictures / "photo.jpg", mine / "notes.txt"};
  for (const auto& file : files) test::writeFile(file, "mine");
  fs::create_symlink(sharedItems, run.path() / "to-shared");
  fs::create_symlink(contacts, run.path() / "to-contacts");
  const struct {
    const char* what;
    fs::path temp;
  } cases[] = {
      {"SharedItems", sharedItems},
      {"a link to SharedItems", run.path() / "to-shared"},
      {"the contacts", contacts},
      {"a link to the contacts", run.path() / "to-contacts"},
      {"the photo library", pictures},
      {"a folder of the data folder the program did not make", mine},
      {"an empty album", album},
  };
  for (const auto& c : cases) {
    const std::string said = start(c.temp.string());
    EXPECT_NE(said.find("the Temp folder " + c.temp.string()), std::string::npos) << c.what << ": " << said;
    test::writeFile(album / "image-1.jpg", "mine");
    start(c.temp.string());
    for (const auto& file : files) EXPECT_EQ(test::readFile(file), "mine") << c.what << ": " << file;
    EXPECT_EQ(test::readFile(album / "image-1.jpg"), "mine") << c.what;
    fs::remove(album / "image-1.jpg");
    EXPECT_FALSE(fs::exists(c.temp / ".quorlane-temp")) << c.what << " is not taken for the program's";
  }
}

// The default Temp goes altogether at a start; another folder of the data
// folder goes empty only once the program has made it its own.
TEST_F(TempFolderTest, AStartEmptiesTheDefaultTempAndAFolderTheProgramMade) {
  start("");
  test::writeFile(own / "Documents" / "Temp" / "lpd.job", "old spool");
  start("");
  EXPECT_FALSE(fs::exists(own / "Documents" / "Temp" / "lpd.job"));

  const fs::path spool = own / "spool";
  start(spool.string());
  ASSERT_TRUE(fs::is_directory(spool)) << "made by the start";
  test::writeFile(spool / "lpd.job", "old spool");
  start(spool.string());
  EXPECT_TRUE(fs::is_directory(spool)) << "a folder a setting names stays";
  EXPECT_FALSE(fs::exists(spool / "lpd.job"));
}

// A Temp that is a file, or a link that leads nowhere: the start says the
// folder cannot be used, and a job to an LPD printer that is up says that
// its spool file cannot be written, and where, instead of blaming the
// printer.
TEST_F(TempFolderTest, ATempThatIsNoFolderIsToldAtStartAndByTheJobThatNeedsIt) {
  test::LoopbackServer printerPort;
  auto printer = DiscoveredPrinterRecords::typedAddressPrinter("127.0.0.1", printerPort.port());
  printer->setProtocol(DiscoveredPrinterRecords::kLpdType);
  printer->setLpdQueue("lp1");
  ASSERT_TRUE(test::storeSelectedPrinter(printer));
  const fs::path document = run.path() / "one page.pdf";
  ASSERT_TRUE(test::writeBarsPdf(document, 1));
  test::writeFile(run.path() / "a file", "not a folder");
  fs::create_symlink(run.path() / "gone" / "spool", run.path() / "dangling");
  const struct {
    const char* what;
    fs::path temp;
    std::string reason;
  } cases[] = {
      {"a file", run.path() / "a file", "is not a folder"},
      {"a link to nothing", run.path() / "dangling", "is a link to nothing"},
  };
  for (const auto& c : cases) {
    test::ScopedEnv tempSetting("QUORLANE_TEMP", c.temp.string());
    const std::string failure =
        "Cannot write the print job file " + (c.temp / "lpd.job").string() + ": " + c.temp.string() + " " + c.reason;
    std::string log;
    EXPECT_EQ(test::runScript(run, document,
                              "await \"Selected: 1 / 1\" 30\n"
                              "tap \"Print\"\n"
                              "await \"" + failure + "\" 60\n"
                              "expect-no \"Printing complete\"\n",
                              log),
              0)
        << c.what << ": " << log;
    EXPECT_NE(log.find("the Temp folder " + c.temp.string() + " cannot be used: "), std::string::npos)
        << c.what << ": " << log;
    EXPECT_EQ(log.find("Error writing to the printer"), std::string::npos) << c.what << ": " << log;
    EXPECT_EQ(test::readFile(run.path() / "a file"), "not a folder") << c.what;
    EXPECT_TRUE(fs::is_symlink(run.path() / "dangling")) << c.what;
  }
}

}  // namespace
}  // namespace quorlane
