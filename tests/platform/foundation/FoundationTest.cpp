// Values, paths and the string table.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/foundation/DataFolders.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/InstanceLock.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/StartupCheck.h"
#include "platform/foundation/TextCase.h"
#include "platform/foundation/Value.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

using test::ScopedEnv;
using test::TempDir;

// Each typed accessor answers a value only for its own kind, with two widenings: an integer reads
// as a real (7 gives 7.0) and a bool reads as an integer (true gives 1). A string never reads as a
// number or a bool. find answers null both for a missing key and when called on a value that is no
// dictionary.
TEST(ValueTest, TypedAccessAnswersNoneOnMismatch) {
  Value text("abc"), number(int64_t{7}), flag(true), dict(ValueDict{{"k", Value(1.5)}});
  EXPECT_EQ(*text.string(), "abc");
  EXPECT_FALSE(text.integer());
  EXPECT_FALSE(text.boolean());
  EXPECT_EQ(number.real(), 7.0);
  EXPECT_EQ(flag.integer(), 1);
  EXPECT_EQ(number.string(), nullptr);
  EXPECT_EQ(dict.find("k")->real(), 1.5);
  EXPECT_EQ(dict.find("missing"), nullptr);
  EXPECT_EQ(text.find("k"), nullptr);
  EXPECT_TRUE(Value().isNull());
}

// Date counts seconds from a reference point 978307200 seconds after the Unix epoch, so each
// conversion adds or subtracts that offset: Unix time 978307210 is Date{10}.
TEST(ValueTest, DatesCountFromTheReferenceDate) {
  EXPECT_DOUBLE_EQ(Date::fromUnixTime(978307200.0).secondsSinceReferenceDate, 0.0);
  EXPECT_DOUBLE_EQ(Date{10}.unixTime(), 978307210.0);
}

// For each category, LC_ALL is tried first, then the category's own variable, then LANG, and an
// empty variable falls through to the next. Whatever follows '.' or '@' is cut, so
// "en_US.UTF-8@euro" gives en_US. A C or POSIX value ends the search with an empty identifier
// rather than falling through to LANG, as the last row shows with LANG set to de_DE.
TEST(LocaleTest, IdentifierFollowsTheCategorysVariablesInTheLibrarysOrder) {
  struct Case {
    const char* all;
    const char* messages;
    const char* paper;
    const char* lang;
    const char* messagesLocale;
    const char* paperLocale;
  };
  const Case cases[] = {
      {"", "", "", "", "", ""},
      {"", "", "", "de_DE.UTF-8", "de_DE", "de_DE"},
      {"", "fr_FR", "en_US.UTF-8@euro", "de_DE", "fr_FR", "en_US"},
      {"sv_SE", "fr_FR", "en_US", "de_DE", "sv_SE", "sv_SE"},
      {"", "C", "POSIX.UTF-8", "de_DE", "", ""},
  };
  for (const auto& c : cases) {
    test::ScopedEnv all("LC_ALL", c.all), messages("LC_MESSAGES", c.messages), paper("LC_PAPER", c.paper),
        lang("LANG", c.lang);
    // The messages and paper categories are checked against the same LANG, so a row whose only
    // setting is LANG (de_DE.UTF-8) gives de_DE for both.
    EXPECT_EQ(currentLocaleIdentifier(LocaleCategory::Messages), c.messagesLocale) << c.messages << " " << c.lang;
    EXPECT_EQ(currentLocaleIdentifier(LocaleCategory::Paper), c.paperLocale) << c.paper << " " << c.lang;
  }
}

// env::text treats an empty value like an unset one. env::port accepts only a whole decimal number
// from 1 to 65535 and otherwise answers the fallback, so "0", "65536", "91a" and "lo" all give 515
// while env::text still returns them as written.
TEST(EnvironmentTest, EmptyCountsAsUnsetAndPortsMustBePorts) {
  constexpr const char* kName = "QUORLANE_ENVIRONMENT_TEST";
  // Clearing the variable first makes the three checks below see it truly unset, whatever the
  // shell or an earlier run left.
  unsetenv(kName);
  EXPECT_EQ(env::text(kName), std::nullopt);
  EXPECT_EQ(env::text(kName, "fallback"), "fallback");
  EXPECT_EQ(env::port(kName, 515), 515);
  struct Case {
    const char* value;
    std::optional<std::string> text;
    uint16_t port;
  };
  for (const Case& c : {Case{"", std::nullopt, 515}, Case{"9100", "9100", 9100}, Case{"0", "0", 515},
                        Case{"65536", "65536", 515}, Case{"91a", "91a", 515}, Case{"lo", "lo", 515}}) {
    ScopedEnv set(kName, c.value);
    EXPECT_EQ(env::text(kName), c.text) << c.value;
    EXPECT_EQ(env::text(kName, "fallback"), c.text.value_or("fallback")) << c.value;
    EXPECT_EQ(env::port(kName, 515), c.port) << c.value;
  }
}

// lowercase folds only A to Z, so each byte of a multi-byte UTF-8 sequence, and any byte above
// 127, passes through unchanged.
TEST(TextCaseTest, OnlyAsciiLettersFold) {
  // UTF-8 bytes stay as they are whatever the locale.
  EXPECT_EQ(lowercase("ET-2750 Series \xc3\x89"), "et-2750 series \xc3\x89");
  EXPECT_EQ(lowercase('Q'), 'q');
  EXPECT_EQ(lowercase('\xc3'), '\xc3');
}

// Every location is read from its variable at each call rather than cached. Temp and Inbox sit
// under the documents folder unless their own variable names another folder, and leaving the inner
// block puts temp back under documents.
TEST(PathsTest, EveryLocationFollowsTheEnvironment) {
  TempDir dir;
  ScopedEnv docs("QUORLANE_DOCUMENTS", (dir / "docs").string());
  EXPECT_EQ(Paths::documents(), dir / "docs");
  EXPECT_EQ(Paths::temp(), dir / "docs" / "Temp");
  EXPECT_EQ(Paths::inbox(), dir / "docs" / "Inbox");
  {
    ScopedEnv temp("QUORLANE_TEMP", (dir / "t").string());
    EXPECT_EQ(Paths::temp(), dir / "t");
  }
  ScopedEnv group("QUORLANE_GROUP", (dir / "g").string());
  EXPECT_EQ(Paths::sharedContainer(), dir / "g");
  ScopedEnv res("QUORLANE_RESOURCES", (dir / "res").string());
  EXPECT_EQ(Paths::resource("strings/en.json"), dir / "res" / "strings/en.json");
}

// With the overriding variables empty, documents and the shared container fall back to the
// quorlane folder under XDG_DATA_HOME.
TEST(PathsTest, DefaultsLiveUnderTheDataHome) {
  TempDir dir;
  ScopedEnv data("XDG_DATA_HOME", dir.path().string());
  ScopedEnv docs("QUORLANE_DOCUMENTS", "");
  ScopedEnv group("QUORLANE_GROUP", "");
  EXPECT_EQ(Paths::documents(), dir / "quorlane" / "Documents");
  EXPECT_EQ(Paths::sharedContainer(), dir / "quorlane" / "group");
}

// A relative folder is taken from the working directory at start, once:
// a later change of directory moves nothing.
TEST(PathsTest, RelativeFoldersAreMadeAbsoluteOnceAtStart) {
  TempDir dir;
  ScopedEnv docs("QUORLANE_DOCUMENTS", "docs/../Documents");
  ScopedEnv temp("QUORLANE_TEMP", "./spool");
  ScopedEnv group("QUORLANE_GROUP", (dir / "group").string());
  const auto cwd = std::filesystem::current_path();
  // While the working directory is the temporary folder, "docs/../Documents" becomes dir/Documents
  // with the ".." collapsed, and "./spool" becomes dir/spool. The absolute group path passes
  // through as given.
  std::filesystem::current_path(dir.path());
  DataFolders::resolveRelativeFolders();
  std::filesystem::current_path(cwd);
  EXPECT_EQ(Paths::documents(), dir / "Documents");
  EXPECT_EQ(Paths::temp(), dir / "spool");
  EXPECT_EQ(Paths::inbox(), dir / "Documents" / "Inbox");
  EXPECT_EQ(Paths::sharedContainer(), dir / "group");
}

// ensureDirectory answers nullopt on success or an error text otherwise. Each folder it creates,
// nested ones like temp/spool included, gets mode 0700. QUORLANE_INBOX puts the inbox outside the
// documents folder, so the rule is checked there as well.
TEST(PathsTest, FoldersMadeForTheUsersDocumentsAreOwnerOnly) {
  TempDir dir;
  ScopedEnv docs("QUORLANE_DOCUMENTS", (dir / "docs").string());
  ScopedEnv inbox("QUORLANE_INBOX", (dir / "elsewhere" / "Inbox").string());
  // Answers the permission bits, or -1 when stat fails, so a folder that was never made fails the
  // comparison with 0700.
  auto mode = [](const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? int(info.st_mode & 0777) : -1;
  };
  for (const auto& folder : {Paths::documents(), Paths::temp(), Paths::inbox(), Paths::temp() / "spool"}) {
    ASSERT_EQ(Paths::ensureDirectory(folder), std::nullopt);
    EXPECT_EQ(mode(folder), 0700) << folder;
  }
  // A folder a setting names that already exists keeps its permissions.
  std::filesystem::create_directories(dir / "shared");
  std::filesystem::permissions(dir / "shared", std::filesystem::perms(0755));
  ScopedEnv temp("QUORLANE_TEMP", (dir / "shared").string());
  ASSERT_EQ(Paths::ensureDirectory(Paths::temp()), std::nullopt);
  EXPECT_EQ(mode(dir / "shared"), 0755);
}

// acquire takes the lock file exclusively and fails with an "another instance" error while it is
// held. Resetting the holder frees it at once. A lock file in a folder that does not exist fails,
// because acquire does not create the folder.
TEST(InstanceLockTest, OneHolderAtATimeAndTheLockGoesWithIt) {
  TempDir dir;
  std::string error;
  auto first = InstanceLock::acquire(dir / "app.lock", &error);
  ASSERT_TRUE(first) << error;
  EXPECT_FALSE(InstanceLock::acquire(dir / "app.lock", &error));
  EXPECT_NE(error.find("another instance"), std::string::npos) << error;
  first.reset();
  EXPECT_TRUE(InstanceLock::acquire(dir / "app.lock", &error));
  EXPECT_FALSE(InstanceLock::acquire(dir / "missing" / "app.lock", &error));
}

// Programs that run side by side hold the lock together; none of them gets
// it alone until all have let go.
TEST(InstanceLockTest, SharedHoldersShutOutASoleHolder) {
  TempDir dir;
  std::string error;
  auto first = InstanceLock::acquireShared(dir / "run.lock", &error);
  auto second = InstanceLock::acquireShared(dir / "run.lock", &error);
  ASSERT_TRUE(first && second) << error;
  EXPECT_FALSE(InstanceLock::acquire(dir / "run.lock", &error));
  first.reset();
  // One shared holder is still left, and it alone keeps the exclusive acquire out.
  EXPECT_FALSE(InstanceLock::acquire(dir / "run.lock", &error));
  second.reset();
  EXPECT_TRUE(InstanceLock::acquire(dir / "run.lock", &error));
}

// Resetting the shared Localization after every test keeps a table loaded from one test's
// temporary folder out of the next test.
class LocalizationTest : public ::testing::Test {
 protected:
  void TearDown() override { Localization::shared().reset(); }
  TempDir dir_;
};

// Every .json file under strings/en is merged into one table. Only string values become texts, so
// the numeric "n" answers its own key, just as a key no file defines does.
TEST_F(LocalizationTest, KnownKeysAnswerTextsAndUnknownKeysThemselves) {
  test::writeFile(dir_ / "strings" / "en" / "a.json", R"({"status.printing": "Printing…", "n": 3})");
  test::writeFile(dir_ / "strings" / "en" / "b.json", R"({"button.print": "Print"})");
  ScopedEnv res("QUORLANE_RESOURCES", dir_.path().string());
  Localization::shared().reset();
  EXPECT_EQ(localized("status.printing"), "Printing…");
  EXPECT_EQ(localized("options.nopages"), "options.nopages");
  EXPECT_EQ(localized("n"), "n");
  EXPECT_EQ(localized("button.print"), "Print");
}

// load answers an error text, or nothing when all is well. A missing table is reported, yet
// localized still answers keys. A file that does not parse is reported as "not a JSON object". A
// key repeated across files is reported, and the text from a.json is the one kept.
TEST_F(LocalizationTest, BrokenOrMissingTableIsReportedAndAnswersKeys) {
  ScopedEnv res("QUORLANE_RESOURCES", dir_.path().string());
  Localization::shared().reset();
  EXPECT_TRUE(Localization::shared().load().has_value());
  EXPECT_EQ(localized("button.print"), "button.print");

  test::writeFile(dir_ / "strings" / "en" / "a.json", "{not json");
  Localization::shared().reset();
  auto problem = Localization::shared().load();
  ASSERT_TRUE(problem);
  EXPECT_NE(problem->find("not a JSON object"), std::string::npos);

  test::writeFile(dir_ / "strings" / "en" / "a.json", R"({"button.print": "Print"})");
  test::writeFile(dir_ / "strings" / "en" / "b.json", R"({"button.print": "Drucken"})");
  Localization::shared().reset();
  problem = Localization::shared().load();
  ASSERT_TRUE(problem);
  EXPECT_NE(problem->find("repeats the key button.print"), std::string::npos);
  EXPECT_EQ(localized("button.print"), "Print");
}

// checkStartup answers nothing for the bundled resources. Otherwise it answers a text naming what
// failed: an absent resource folder, or a Documents folder that cannot be made because its parent
// is read-only or is a plain file.
TEST_F(LocalizationTest, StartupCheckNamesWhatIsWrong) {
  EXPECT_FALSE(checkStartup()) << "the bundled resources must pass";

  {
    ScopedEnv res("QUORLANE_RESOURCES", (dir_ / "nowhere").string());
    Localization::shared().reset();
    auto problem = checkStartup();
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->find("resource folder"), std::string::npos);
  }

  Localization::shared().reset();
  // The 0500 mode is ignored for root, so the read-only case runs only for other users. The mode
  // is set back afterwards so the temporary folder can be removed.
  if (geteuid() != 0) {  // root writes anywhere
    test::writeFile(dir_ / "locked" / "x", "");
    chmod((dir_ / "locked").c_str(), 0500);
    ScopedEnv docs("QUORLANE_DOCUMENTS", (dir_ / "locked" / "Documents").string());
    auto problem = checkStartup();
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->find("Documents"), std::string::npos);
    chmod((dir_ / "locked").c_str(), 0700);
  }
  test::writeFile(dir_ / "file", "");
  ScopedEnv docs("QUORLANE_DOCUMENTS", (dir_ / "file" / "Documents").string());
  auto problem = checkStartup();
  ASSERT_TRUE(problem);
  EXPECT_NE(problem->find("Documents"), std::string::npos);
}

}  // namespace
}  // namespace quorlane
