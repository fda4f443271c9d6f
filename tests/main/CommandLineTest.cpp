// Both programs as a user starts them from a terminal: what each command
// line answers (exit status, words on standard output and error), and what
// a start does with the folders earlier runs left behind.

#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "integration/support/ChildProcess.h"
#include "integration/support/WallClockWait.h"
#include "platform/foundation/BundleInfo.h"
#include "platform/foundation/ScratchFolder.h"
#include "platform/foundation/archive/KeyedArchiver.h"
#include "support/SourceTree.h"
#include "support/TempDir.h"
#include "support/WebEngine.h"

namespace quorlane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string programPath(const std::string& name) { return test::binaryDir() + "/bin/" + name; }

// Whether a process runs with `path` on its command line (the web engine
// and its helpers name their profile).
bool anyProcessNames(const fs::path& path) {
  std::error_code error;
  for (fs::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error)) {
    if (test::readFile(it->path() / "cmdline").find(path.string()) != std::string::npos) return true;
  }
  return false;
}

fs::perms modeOf(const fs::path& path) { return fs::status(path).permissions() & fs::perms::mask; }

// A hidden temporary file of the atomic writer, as a kill leaves it.
const std::string kLeftover = ".quorlane-write-1a2b3c4d";

class CommandLineTest : public ::testing::Test {
 protected:
  test::TempDir run{"command-line"};
  test::ScopedEnv documents{"QUORLANE_DOCUMENTS", (run.path() / "Documents").string()};
  test::ScopedEnv group{"QUORLANE_GROUP", (run.path() / "group").string()};
  // A run with no window system, as over ssh or in a container.
  test::ScopedEnv noDisplay{"DISPLAY", ""};
  test::ScopedEnv noWayland{"WAYLAND_DISPLAY", ""};
  test::ScopedEnv quiet{"QUORLANE_DISCOVERY_QUIET", "1"};
};

TEST_F(CommandLineTest, EachCommandLineAnswersWithItsStatusAndSaysWhy) {
  const std::string version =
      BundleInfo::shared().objectForInfoDictionaryKey("CFBundleShortVersionString").value_or("?");
  const std::string missing = (run.path() / "missing.quorlane").string();
  const std::string idle = (run.path() / "idle.quorlane").string();
  test::writeFile(idle, "wait 1\n");
  const std::string failing = (run.path() / "failing.quorlane").string();
  test::writeFile(failing, "expect \"Never shown\"\n");
  const std::string note = (run.path() / "note.txt").string();
  test::writeFile(note, "a note");
  struct Case {
    std::string program;
    std::vector<std::string> arguments;
    std::optional<int> status;  // none: it runs on, saying what it says
    std::string output;         // words on standard output
    std::string errors;         // words on standard error
  };
  const std::vector<Case> cases = {
      {"quorlane", {"--bogus"}, 2, "", "quorlane: unknown option --bogus\nusage: quorlane"},
      {"quorlane", {"-v"}, 2, "", "unknown option -v"},
      {"quorlane", {"--version"}, 0, "quorlane " + version + " (", ""},
      {"quorlane", {"--help"}, 0, "usage: quorlane", ""},
      // Help says what each option does, where data lives and what the exit statuses mean.
      {"quorlane", {"--help"}, 0, "--headless     the screens without a window", ""},
      {"quorlane", {"--help"}, 0, "--script FILE  drives the headless screens", ""},
      {"quorlane", {"--help"}, 0, "QUORLANE_DOCUMENTS  settings, printers and logs", ""},
      {"quorlane", {"--help"}, 0, "exit status: 0 when the window is closed", ""},
      {"quorlane", {"a.pdf", "b.pdf"}, 2, "", "b.pdf was not opened\nusage: quorlane"},
      {"quorlane", {"--script"}, 2, "", "--script needs a FILE\nusage: quorlane"},
      {"quorlane", {"--headless", "--script", missing}, 1, "",
       "quorlane: cannot read script " + missing + ": No such file or directory"},
      {"quorlane", {"--script", run.path().string()}, 1, "", "cannot read script " + run.path().string() + ": Is a directory"},
      {"quorlane", {}, std::nullopt, "", "quorlane: no display found"},
      // A script needs no display, and a newcomer without one is told so.
      {"quorlane", {"--help"}, 0, "a script never opens a\n                 window, so it needs no display", ""},
      {"quorlane", {"--script", idle}, 0, "",
       "quorlane: no display found (DISPLAY and WAYLAND_DISPLAY are unset), and none is needed: a script drives the "
       "screens without a window (shot FILE writes the screen as a PNG"},
      {"qfpext", {"--version"}, 0, "qfpext " + version + " (", ""},
      // Help says what each option does, which editions there are and where the items go.
      {"qfpext", {"--help"}, 0, "--headless     the screens without a window", ""},
      {"qfpext", {"--help"}, 0, "--script FILE  drives the headless screens", ""},
      {"qfpext", {"--help"}, 0, "qfExt, qfpExt (the default), hxExt or hxpExt", ""},
      {"qfpext", {"--help"}, 0, "the items go into its SharedItems folder", ""},
      {"qfpext", {}, 2, "", "qfpext: no ITEM to share\nusage: qfpext"},
      {"qfpext", {"--bogus", "note"}, 2, "", "unknown option --bogus\nusage: qfpext"},
      {"qfpext", {"--edition"}, 2, "", "--edition needs a value"},
      {"qfpext", {"--script", missing, "note"}, 1, "", "qfpext: cannot read script " + missing + ": "},
      {"qfpext", {"--help"}, 0, "1 when it cannot start or a script line fails,\n  2 on bad usage", ""},
      {"qfpext", {"--help"}, 0, "without a window or script, after the last item is stored", ""},
      {"qfpext", {"--headless", "--script", failing, note}, 1, "", "qfpext: script failed at line 1"},
  };
  int number = 0;
  for (const auto& c : cases) {
    const auto out = run.path() / ("out-" + std::to_string(++number));
    const auto err = run.path() / ("err-" + std::to_string(number));
    std::vector<std::string> command{programPath(c.program)};
    command.insert(command.end(), c.arguments.begin(), c.arguments.end());
    test::ChildProcess child(command, out, err);
    std::string said = c.program;
    for (const auto& argument : c.arguments) said += " " + argument;
    if (c.status) {
      EXPECT_EQ(child.wait(60s), c.status) << said << "\n" << test::readFile(err);
    } else {
      EXPECT_TRUE(test::waitFor([&] { return test::readFile(err).find(c.errors) != std::string::npos; }, 60s)) << said;
      EXPECT_FALSE(child.wait(0s)) << said << " runs on without a window";
    }
    EXPECT_NE(test::readFile(out).find(c.output), std::string::npos) << said << "\n" << test::readFile(out);
    EXPECT_NE(test::readFile(err).find(c.errors), std::string::npos) << said << "\n" << test::readFile(err);
  }
}

// A display that is named but cannot be reached (a closed X server, a stale
// DISPLAY over ssh) is said once, and the run goes on as without one: qfpext
// stores its items and ends, quorlane runs its screens without a window.
TEST_F(CommandLineTest, ADisplayThatCannotBeReachedIsToldAndTheRunGoesOnWithoutAWindow) {
  test::ScopedEnv unreachable{"DISPLAY", ":77"};
  const std::string note = (run.path() / "note.pdf").string();
  test::writeFile(note, "%PDF-1.4 note");
  struct Case {
    std::string program;
    std::vector<std::string> arguments;
    std::optional<int> status;  // none: it runs on
  };
  const Case cases[] = {{"qfpext", {note}, 0}, {"quorlane", {}, std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    const auto err = run.path() / (c.program + ".err");
    std::vector<std::string> command{programPath(c.program)};
    command.insert(command.end(), c.arguments.begin(), c.arguments.end());
    test::ChildProcess child(command, "/dev/null", err);
    const std::string told = c.program + ": cannot open a window: ";
    if (c.status) {
      EXPECT_EQ(child.wait(60s), c.status) << test::readFile(err);
    } else {
      EXPECT_TRUE(test::waitFor([&] { return test::readFile(err).find(told) != std::string::npos; }, 60s));
      EXPECT_FALSE(child.wait(0s)) << "runs on without a window";
    }
    const std::string errors = test::readFile(err);
    const size_t at = errors.find(told);
    ASSERT_NE(at, std::string::npos) << errors;
    EXPECT_NE(errors.find("; running without a window\n", at), std::string::npos) << errors;
    EXPECT_EQ(errors.find(told, at + 1), std::string::npos) << "told once: " << errors;
  }
  EXPECT_EQ(test::readFile(run.path() / "group" / "SharedItems" / "note.pdf"), "%PDF-1.4 note");
}

// A start cleans what a killed run left: in a relative Documents folder's
// Temp and in the Temp folder a setting names (each made by an earlier
// start), and the hidden files of writes the kill interrupted in Documents
// (those in the Inbox: SharedInboxTest), and nothing else: the user's own
// hidden files there stay, whatever their names look like.
TEST_F(CommandLineTest, AStartRemovesWhatKilledRunsLeftInTheFoldersInUse) {
  const fs::path folder = run.path() / "relative" / "Documents";
  test::writeFile(run.path() / "idle.quorlane", "wait 1\n");
  test::ScopedEnv relative("QUORLANE_DOCUMENTS", "Documents");
  auto start = [&](const std::string& log) {
    const auto cwd = fs::current_path();
    fs::current_path(run.path() / "relative");
    test::ChildProcess quorlane(
        {programPath("quorlane"), "--headless", "--script", (run.path() / "idle.quorlane").string()}, run.path() / log);
    fs::current_path(cwd);
    return quorlane.wait(60s);
  };
  fs::create_directories(run.path() / "relative");
  ASSERT_EQ(start("first.log"), 0) << test::readFile(run.path() / "first.log");
  EXPECT_TRUE(fs::exists(folder / "quorlane.lock")) << "the relative folder is the one the run used";
  EXPECT_TRUE(fs::is_directory(folder / "Temp")) << "made by the start";
  test::writeFile(folder / "Temp" / "converted.pdf", "old");
  test::writeFile(folder / kLeftover, "half");
  test::writeFile(folder / "Inbox" / "report.pdf", "kept");
  const std::vector<std::string> usersFiles = {".notes.20231201", ".report.deadbeef", ".settings.archive.1a2b3c4d",
                                               ".inbox-copies", ".inbox-copies-of-2023"};
  for (const auto& name : usersFiles) test::writeFile(folder / name, "mine");
  ASSERT_EQ(start("second.log"), 0) << test::readFile(run.path() / "second.log");
  EXPECT_FALSE(fs::exists(folder / "Temp" / "converted.pdf"));
  EXPECT_FALSE(fs::exists(folder / kLeftover));
  EXPECT_EQ(test::readFile(folder / "Inbox" / "report.pdf"), "kept");
  for (const auto& name : usersFiles) EXPECT_EQ(test::readFile(folder / name), "mine") << name;

  const fs::path temp = run.path() / "spool";
  test::ScopedEnv tempFolder("QUORLANE_TEMP", temp.string());
  ASSERT_EQ(start("third.log"), 0) << test::readFile(run.path() / "third.log");
  test::writeFile(temp / "print.job", "old spool");
  ASSERT_EQ(start("fourth.log"), 0) << test::readFile(run.path() / "fourth.log");
  EXPECT_TRUE(fs::is_directory(temp)) << "a folder a setting names stays";
  EXPECT_FALSE(fs::exists(temp / "print.job"));
}

// Temp set to a folder of the user's, straight or through a symbolic link:
// a start removes none of the user's files there, nor the settings and the
// lock of the running program.
TEST_F(CommandLineTest, AStartEmptiesNoFolderOfTheUsersAsTemp) {
  const fs::path home = run.path() / "home";
  const fs::path documentsFolder = home / "Documents";
  const fs::path work = run.path() / "work";
  test::ScopedEnv homeFolder("HOME", home.string());
  test::writeFile(home / "letter.txt", "mine");
  const Bytes settings = *KeyedArchiver::archivedDataWithRootValue(Value(ValueDict{{"imapHost", "mail.test"}}));
  test::writeFile(documentsFolder / "settings.archive", std::string(settings.begin(), settings.end()));
  test::writeFile(documentsFolder / "report.pdf", "mine");
  test::writeFile(work / "Temp" / "notes.txt", "mine");
  fs::create_symlink(home, run.path() / "to-home");
  fs::create_symlink(documentsFolder, run.path() / "to-documents");
  fs::create_symlink(run.path(), work / "to-everything");
  test::writeFile(run.path() / "idle.quorlane", "wait 1\n");
  struct Case {
    const char* what;
    std::string documents;
    std::string temp;
    fs::path workingDirectory;
  };
  const Case cases[] = {
      {"a link to home", documentsFolder.string(), (run.path() / "to-home").string(), run.path()},
      {"a link to Documents", documentsFolder.string(), (run.path() / "to-documents").string(), run.path()},
      {"a link to a folder that holds home", documentsFolder.string(), "to-everything/home/..", work},
      {"the user's Temp beside Documents set to the working directory", ".", "", work},
  };
  for (const auto& c : cases) {
    test::ScopedEnv documentsSetting("QUORLANE_DOCUMENTS", c.documents);
    test::ScopedEnv tempSetting("QUORLANE_TEMP", c.temp);
    const auto cwd = fs::current_path();
    fs::current_path(c.workingDirectory);
    test::ChildProcess quorlane({programPath("quorlane"), "--headless", "--script", (run.path() / "idle.quorlane").string()},
                                work / "quorlane.log");
    fs::current_path(cwd);
    EXPECT_EQ(quorlane.wait(60s), 0) << c.what << "\n" << test::readFile(work / "quorlane.log");
    for (const auto& file : {home / "letter.txt", documentsFolder / "report.pdf", work / "Temp" / "notes.txt"}) {
      EXPECT_EQ(test::readFile(file), "mine") << c.what << ": " << file;
    }
    EXPECT_NE(test::readFile(documentsFolder / "settings.archive").find("mail.test"), std::string::npos) << c.what;
    if (c.documents != ".") {
      EXPECT_TRUE(fs::exists(documentsFolder / "quorlane.lock")) << c.what;
    }
  }
}

// The folders of the program's own data folder are the owner's alone after a
// start, however they were made; a folder a setting points at keeps its mode.
TEST_F(CommandLineTest, TheProgramsOwnFoldersAreOwnerOnlyAfterAStart) {
  test::ScopedEnv dataHome("XDG_DATA_HOME", (run.path() / "data").string());
  test::ScopedEnv defaultDocuments("QUORLANE_DOCUMENTS", "");
  test::ScopedEnv defaultGroup("QUORLANE_GROUP", "");
  const fs::path own = run.path() / "data" / "quorlane";
  const fs::path pictures = run.path() / "Pictures";
  for (const auto& folder : {own / "Documents" / "Inbox", own / "group" / "SharedItems", pictures}) {
    fs::create_directories(folder);
  }
  for (const auto& folder : {own, own / "Documents", own / "Documents" / "Inbox", own / "group",
                             own / "group" / "SharedItems", pictures}) {
    fs::permissions(folder, fs::perms(0755));
  }
  const fs::path userTemp = run.path() / "my-temp";
  fs::create_directories(userTemp);
  fs::permissions(userTemp, fs::perms(0755));
  test::ScopedEnv tempFolder("QUORLANE_TEMP", userTemp.string());
  test::ScopedEnv picturesFolder("QUORLANE_PICTURES", pictures.string());
  test::writeFile(run.path() / "idle.quorlane", "wait 1\n");
  test::ChildProcess quorlane({programPath("quorlane"), "--headless", "--script", (run.path() / "idle.quorlane").string()},
                              run.path() / "quorlane.log");
  ASSERT_EQ(quorlane.wait(60s), 0) << test::readFile(run.path() / "quorlane.log");

  for (const auto& folder :
       {own, own / "Documents", own / "Documents" / "Inbox", own / "group", own / "group" / "SharedItems"}) {
    EXPECT_EQ(modeOf(folder), fs::perms::owner_all) << folder;
  }
  EXPECT_EQ(modeOf(userTemp), fs::perms(0755));
  EXPECT_EQ(modeOf(pictures), fs::perms(0755));
}

// The web engine's profile of a killed run goes at the next start of either
// program; that of a program still running stays, and so does a folder of
// that name that no run of ours made.
TEST_F(CommandLineTest, AStartRemovesTheWebProfilesOfKilledRunsOnly) {
  QUORLANE_REQUIRE_WEB_ENGINE();
  const fs::path tmp = run.path() / "tmp";
  fs::create_directories(tmp);
  test::ScopedEnv temporaryFolder("TMPDIR", tmp.string());
  auto profiles = [&tmp] {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(tmp)) {
      if (entry.path().filename().string().starts_with("quorlane-web-")) found.push_back(entry.path());
    }
    return found;
  };
  {
    // Waits long after its page is stored, the engine up, until it is killed.
    test::writeFile(run.path() / "wait.script", "await \"Never shown\" 120\n");
    test::ChildProcess killed({programPath("qfpext"), "--headless", "--script", (run.path() / "wait.script").string(),
                               "A shared note"},
                              run.path() / "killed.log");
    ASSERT_TRUE(test::waitFor([&] { return fs::exists(run.path() / "group" / "SharedItems" / "A shared note.pdf"); }, 90s))
        << test::readFile(run.path() / "killed.log");
  }  // killed as it waits, the engine with it
  const auto left = profiles();
  ASSERT_EQ(left.size(), 1u) << "a killed run leaves its profile";
  ASSERT_TRUE(test::waitFor([&] { return !anyProcessNames(left[0]); }, 30s)) << "the engine ends with its program";
  std::string error;
  auto running = ScratchFolder::make("quorlane-web", &error);
  ASSERT_TRUE(running) << error;
  fs::create_directories(tmp / "quorlane-web-notours");

  test::writeFile(run.path() / "idle.quorlane", "wait 1\n");
  test::ChildProcess quorlane({programPath("quorlane"), "--headless", "--script", (run.path() / "idle.quorlane").string()},
                              run.path() / "quorlane.log");
  ASSERT_EQ(quorlane.wait(60s), 0) << test::readFile(run.path() / "quorlane.log");
  auto after = profiles();
  std::sort(after.begin(), after.end());
  std::vector<fs::path> expected{running->path(), tmp / "quorlane-web-notours"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(after, expected);
}

}  // namespace
}  // namespace quorlane
