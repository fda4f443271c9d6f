// The Temp folder a user's setting names, as quorlane meets it at a start
// and when it spools a print job: a folder of the user's content is never
// emptied nor written to (the default Temp serves instead), one the program
// made is emptied, and one it cannot use is told, at the start and, whole,
// by the job that needed it, with its path.

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "connectivity/discovery/DiscoveredPrinterRecords.h"
#include "integration/support/ChildProcess.h"
#include "integration/support/LoopbackServer.h"
#include "integration/support/StoredPrinterRun.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "support/SourceTree.h"
#include "support/TempDir.h"
#include "support/TestDocuments.h"

namespace quorlane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A view as a script's "dump" lists it: its class, its frame on the screen,
// its text and the view that holds it (an index into the list).
struct DumpedView {
  std::string kind;
  ui::Rect frame;
  std::string text;
  std::optional<size_t> holder;
};

std::vector<DumpedView> parseDump(const std::string& output) {
  static const std::regex line(R"re(^( *)(\w+) \(([-\d.e+]+), ([-\d.e+]+), ([-\d.e+]+), ([-\d.e+]+)\)(?: "(.*)")?(?: #.*)?$)re");
  std::vector<DumpedView> views;
  std::vector<size_t> open;  // the views that hold the next one, by depth
  std::istringstream lines(output);
  for (std::string text; std::getline(lines, text);) {
    std::smatch m;
    if (!std::regex_match(text, m, line)) continue;
    const size_t depth = size_t(m[1].length()) / 2;
    open.resize(std::min(open.size(), depth));
    views.push_back({m[2], {std::stod(m[3]), std::stod(m[4]), std::stod(m[5]), std::stod(m[6])}, m[7],
                     open.empty() ? std::nullopt : std::optional<size_t>(open.back())});
    open.push_back(views.size() - 1);
  }
  return views;
}

bool inside(const ui::Rect& inner, const ui::Rect& outer) {
  constexpr double kSlack = 0.5;
  return inner.minX() >= outer.minX() - kSlack && inner.minY() >= outer.minY() - kSlack &&
         inner.maxX() <= outer.maxX() + kSlack && inner.maxY() <= outer.maxY() + kSlack;
}

// What keeps the label that the dumps in `output` last list with `text`
// from showing it whole: the text, wrapped at the label's width in the
// status font, taller than the label, the label not inside the box that
// holds it, or the box not on the screen. Empty when it shows whole.
std::string whyNotWhole(const std::string& output, const std::string& text) {
  const std::vector<DumpedView> views = parseDump(output);
  std::optional<size_t> found;
  for (size_t i = 0; i < views.size(); ++i) {
    if (views[i].kind == "Label" && views[i].text == text) found = i;
  }
  if (!found || !views[*found].holder) return "no label in a box shows it";
  const ui::Rect label = views[*found].frame;
  const ui::Rect box = views[*views[*found].holder].frame;
  size_t top = *found;
  while (views[top].holder) top = *views[top].holder;
  const ui::Size needed = ui::Font::systemFontOfSize(17).sizeOfText(text, {label.width(), 0});
  std::string why;
  if (needed.height > label.height() + 0.5 || needed.width > label.width() + 0.5) {
    why += fmt::format("the text needs {:g} x {:g} points, the label has {:g} x {:g}; ", needed.width, needed.height,
                       label.width(), label.height());
  }
  if (!inside(label, box)) why += "the label reaches out of its box; ";
  if (!inside(box, views[top].frame)) why += "the box reaches out of the screen; ";
  return why;
}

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

  // Stores an LPD printer at `port` on loopback as the selected printer.
  static bool selectLpdPrinterAt(uint16_t port) {
    auto printer = DiscoveredPrinterRecords::typedAddressPrinter("127.0.0.1", port);
    printer->setProtocol(DiscoveredPrinterRecords::kLpdType);
    printer->setLpdQueue("lp1");
    return test::storeSelectedPrinter(printer);
  }

  // Prints `document` from the first screen until the printer at
  // `printerPort` has the job's first command, its spool written; the printer
  // answers nothing while `connections` lives. What the program says goes to
  // `log`. The running program, or null when no job came.
  std::unique_ptr<test::ChildProcess> printUntilTheJobCame(test::LoopbackServer& printerPort, const fs::path& document,
                                                           const fs::path& log, std::vector<test::Peer>& connections) {
    test::writeFile(run.path() / "print.quorlane",
                    "await \"Selected: 1 / 1\" 60\ntap \"Print\"\nawait \"never shown\" 120\n");
    fs::remove(log);
    auto quorlane = std::make_unique<test::ChildProcess>(
        std::vector<std::string>{test::binaryDir() + "/bin/quorlane", "--headless", "--script",
                                 (run.path() / "print.quorlane").string(), document.string()},
        log);
    // The printer's port is looked at before the job comes: the job's
    // connection is the one that brings a command.
    bool jobCame = false;
    while (!jobCame) {
      connections.push_back(printerPort.accept(120s));
      if (!connections.back().valid()) break;
      jobCame = !connections.back().receive(2s).empty();
    }
    if (!jobCame) return nullptr;
    return quorlane;
  }

  // The same, and kills the program with SIGKILL once the job came. False
  // when no job came.
  bool printKilledOnceTheJobCame(test::LoopbackServer& printerPort, const fs::path& document, const fs::path& log) {
    std::vector<test::Peer> connections;
    auto quorlane = printUntilTheJobCame(printerPort, document, log, connections);
    if (!quorlane) return false;
    quorlane->signal(SIGKILL);
    quorlane->wait(10s);
    return true;
  }

  int starts = 0;
};

// A run on the default Documents prints, its spool in Temp and the printer
// holding the job. A start on other Documents whose Temp is that same folder
// (named straight, or the first run's default Temp) is refused, saying which
// folder and what was not opened; a start whose Temp holds the first run's
// (an earlier Temp of the program's) empties its own but keeps that one.
// The spool stays as it was either way, and once the first run has ended
// its Temp is free again: its next start empties it.
TEST_F(TempFolderTest, ATempInUseByARunningProgramIsNeitherSharedNorEmptied) {
  test::LoopbackServer printerPort;
  ASSERT_TRUE(selectLpdPrinterAt(printerPort.port()));
  Settings().setDisplayedWizardPrompt(true);
  const fs::path document = run.path() / "one page.pdf";
  ASSERT_TRUE(test::writeBarsPdf(document, 1));
  const fs::path outer = run.path() / "outer";
  const struct {
    const char* what;
    fs::path first;   // the printing run's Temp, unset when empty
    fs::path second;  // the later start's
    bool refused;
  } cases[] = {
      {"one folder", run.path() / "spool", run.path() / "spool", true},
      {"the first run's default Temp", "", own / "Documents" / "Temp", true},
      {"a Temp that holds the first run's", outer / "inner", outer, false},
  };
  test::writeFile(run.path() / "idle.quorlane", "wait 1\n");
  for (const auto& c : cases) {
    fs::create_directories(outer);
    test::writeFile(outer / ".quorlane-temp", "");
    const fs::path firstTemp = c.first.empty() ? own / "Documents" / "Temp" : c.first;
    std::vector<test::Peer> connections;
    std::unique_ptr<test::ChildProcess> printing;
    {
      test::ScopedEnv tempSetting("QUORLANE_TEMP", c.first.string());
      printing = printUntilTheJobCame(printerPort, document, run.path() / "print.log", connections);
    }
    ASSERT_TRUE(printing) << c.what << ": " << test::readFile(run.path() / "print.log");
    const std::string spool = test::readFile(firstTemp / "lpd.job");
    ASSERT_FALSE(spool.empty()) << c.what;

    {
      test::ScopedEnv otherDocuments("QUORLANE_DOCUMENTS", (run.path() / "other").string());
      test::ScopedEnv tempSetting("QUORLANE_TEMP", c.second.string());
      const fs::path log = run.path() / "second.log";
      fs::remove(log);
      test::ChildProcess second({test::binaryDir() + "/bin/quorlane", "--headless", "--script",
                                 (run.path() / "idle.quorlane").string(), document.string()},
                                log);
      EXPECT_EQ(second.wait(60s), c.refused ? 1 : 0) << c.what << ": " << test::readFile(log);
      const std::string refusal = "quorlane: the Temp folder " + c.second.string() +
                                  " is in use by another running Quorlane (with other Documents); set QUORLANE_TEMP "
                                  "to a folder of this run's own; " + document.string() + " was not opened";
      EXPECT_EQ(test::readFile(log).find(refusal) != std::string::npos, c.refused) << c.what << ": "
                                                                                    << test::readFile(log);
      EXPECT_EQ(test::readFile(firstTemp / "lpd.job"), spool) << c.what << ": the running program's spool";
    }

    printing->signal(SIGKILL);
    printing->wait(10s);
    connections.clear();
    EXPECT_EQ(start(c.first.string()).find("is in use"), std::string::npos) << c.what;
    EXPECT_FALSE(fs::exists(firstTemp / "lpd.job")) << c.what << ": emptied once its run has ended";
    fs::remove_all(outer);
  }
}

// SharedItems, the contacts, the photo library and a folder of the data
// folder that the program did not make, named straight or through a link:
// a start removes nothing there, and says the default Temp serves in place
// of a content folder. An empty album named as Temp is not taken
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
    bool content;  // not used at all: the default Temp serves instead
  } cases[] = {
      {"SharedItems", sharedItems, true},
      {"a link to SharedItems", run.path() / "to-shared", true},
      {"the contacts", contacts, true},
      {"a link to the contacts", run.path() / "to-contacts", true},
      {"the photo library", pictures, true},
      {"a folder of the data folder the program did not make", mine, false},
      {"an empty album", album, true},
  };
  const std::string instead = "; the default Temp " + (own / "Documents" / "Temp").string() + " is used instead";
  for (const auto& c : cases) {
    const std::string said = start(c.temp.string());
    EXPECT_NE(said.find("the Temp folder " + c.temp.string()), std::string::npos) << c.what << ": " << said;
    EXPECT_EQ(said.find(instead) != std::string::npos, c.content) << c.what << ": " << said;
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
// printer: on the phone the status box shows that text whole, path and
// reason.
TEST_F(TempFolderTest, ATempThatIsNoFolderIsToldAtStartAndByTheJobThatNeedsIt) {
  test::LoopbackServer printerPort;
  ASSERT_TRUE(selectLpdPrinterAt(printerPort.port()));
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
                              "expect-no \"Printing complete\"\n"
                              "dump\n",
                              log),
              0)
        << c.what << ": " << log;
    EXPECT_NE(log.find("the Temp folder " + c.temp.string() + " cannot be used: "), std::string::npos)
        << c.what << ": " << log;
    EXPECT_EQ(log.find("Error writing to the printer"), std::string::npos) << c.what << ": " << log;
    EXPECT_EQ(whyNotWhole(log, failure), "") << c.what << ": " << failure;
    EXPECT_EQ(test::readFile(run.path() / "a file"), "not a folder") << c.what;
    EXPECT_TRUE(fs::is_symlink(run.path() / "dangling")) << c.what;
  }
}

// A Temp that is SharedItems, or a folder not yet made inside it, named
// straight or through a link: the start says it is not used and which Temp
// serves instead. A print killed once its spool is written (the printer has
// its first command) leaves that spool in the default Temp, nothing in
// SharedItems and no folder there, and the Shared list then shows only what
// the user shared.
TEST_F(TempFolderTest, ATempInTheSharedItemsIsNotUsedSoAKilledPrintLeavesNothingThere) {
  test::LoopbackServer printerPort;
  ASSERT_TRUE(selectLpdPrinterAt(printerPort.port()));
  Settings().setDisplayedWizardPrompt(true);
  const fs::path document = run.path() / "one page.pdf";
  ASSERT_TRUE(test::writeBarsPdf(document, 1));
  fs::create_directories(sharedItems);
  ASSERT_TRUE(test::writeBarsPdf(sharedItems / "A shared note.pdf", 1));
  fs::create_symlink(sharedItems, run.path() / "to-shared");
  const fs::path defaultTemp = own / "Documents" / "Temp";
  const std::string realShared = fs::weakly_canonical(sharedItems).string();
  auto listing = [&] {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(sharedItems)) names.insert(entry.path().string());
    return names;
  };
  const std::set<std::string> shared = listing();
  const struct {
    const char* what;
    fs::path temp;
    const char* where;
  } cases[] = {
      {"SharedItems", sharedItems, "is"},
      {"a link to SharedItems", run.path() / "to-shared", "is"},
      {"a folder not yet made in SharedItems", sharedItems / "newtemp", "lies in"},
      {"a folder not yet made behind a link to SharedItems", run.path() / "to-shared" / "newtemp", "lies in"},
  };
  for (const auto& c : cases) {
    test::ScopedEnv tempSetting("QUORLANE_TEMP", c.temp.string());
    const fs::path log = run.path() / "print.log";
    ASSERT_TRUE(printKilledOnceTheJobCame(printerPort, document, log)) << c.what << ": " << test::readFile(log);
    const std::string said = test::readFile(log);
    EXPECT_NE(said.find(fmt::format("the Temp folder {} cannot be used: it {} the shared items folder {}; the "
                                    "default Temp {} is used instead",
                                    c.temp.string(), c.where, realShared, defaultTemp.string())),
              std::string::npos)
        << c.what << ": " << said;
    EXPECT_TRUE(fs::exists(defaultTemp / "lpd.job")) << c.what << ": the spool the killed print left";
    EXPECT_EQ(listing(), shared) << c.what;
  }

  test::ScopedEnv tempSetting("QUORLANE_TEMP", sharedItems.string());
  std::string log;
  EXPECT_EQ(test::runScript(run, std::nullopt,
                            "tap \"Shared\"\nwait 1\nexpect \"A shared note.pdf\"\nexpect-no \"lpd.job\"\n"
                            "expect-no \"newtemp\"\n",
                            log),
            0)
      << log;
}

// Documents set inside SharedItems, with Temp unset or its own Temp: the
// program's settings and logs are among the shared items, as the user set
// it, but its spool files never are. The start says which private folder in
// the system's temporary folder serves instead; a print killed once its
// spool is written leaves that spool there, none in SharedItems, and the
// next start removes the folder.
TEST_F(TempFolderTest, DocumentsInTheSharedItemsSpoolOutsideThem) {
  const fs::path systemTemp = run.path() / "tmp";
  fs::create_directories(systemTemp);
  test::ScopedEnv tmpdir("TMPDIR", systemTemp.string());
  const fs::path documents = sharedItems / "Documents";
  test::ScopedEnv documentsSetting("QUORLANE_DOCUMENTS", documents.string());
  test::LoopbackServer printerPort;
  ASSERT_TRUE(selectLpdPrinterAt(printerPort.port()));
  Settings().setDisplayedWizardPrompt(true);
  const fs::path document = run.path() / "one page.pdf";
  ASSERT_TRUE(test::writeBarsPdf(document, 1));
  auto privateTemps = [&] {
    std::vector<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(systemTemp)) {
      if (entry.path().filename().string().starts_with("quorlane-temp-")) folders.push_back(entry.path());
    }
    return folders;
  };
  auto spoolsIn = [](const fs::path& folder) {
    std::vector<std::string> spools;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (name.ends_with(".job") || name.starts_with("pdfForPrint")) spools.push_back(entry.path().string());
    }
    return spools;
  };
  for (const std::string& temp : {std::string(), (documents / "Temp").string()}) {
    SCOPED_TRACE(temp.empty() ? "Temp unset" : "Temp is Documents/Temp");
    test::ScopedEnv tempSetting("QUORLANE_TEMP", temp);
    const fs::path log = run.path() / "print.log";
    ASSERT_TRUE(printKilledOnceTheJobCame(printerPort, document, log)) << test::readFile(log);
    const std::string said = test::readFile(log);
    EXPECT_EQ(spoolsIn(sharedItems), std::vector<std::string>{});
    const std::vector<fs::path> left = privateTemps();
    ASSERT_EQ(left.size(), 1u) << said;
    EXPECT_NE(said.find(fmt::format("cannot be used: it lies in the shared items folder {}; a private folder {} in "
                                    "the system's temporary folder is used instead",
                                    fs::weakly_canonical(sharedItems).string(), left[0].string())),
              std::string::npos)
        << said;
    EXPECT_TRUE(fs::exists(left[0] / "lpd.job")) << "the spool the killed print left";

    // The next start removes it, and a run that ends removes its own.
    start(temp);
    EXPECT_EQ(privateTemps(), std::vector<fs::path>{});
    EXPECT_EQ(spoolsIn(sharedItems), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace quorlane
