// Documents whose names take all the file system allows, shared with qfpext
// and opened with `quorlane FILE`: each is stored (in SharedItems, or as the
// Inbox copy the preview shows) under its own name, since the hidden file it
// is written to first has a short name of its own, and a second share of it
// under a shortened name that keeps its extension.

#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>

#include "integration/support/ChildProcess.h"
#include "support/SourceTree.h"
#include "support/TempDir.h"
#include "support/TestDocuments.h"

namespace quorlane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// 83 CJK characters and ".pdf": 253 bytes.
std::string longCjkName() {
  std::string name;
  for (int i = 0; i < 83; ++i) name += "\xe6\x96\x87";
  return name + ".pdf";
}

std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->is_regular_file()) names.insert(it->path().filename().string());
  }
  return names;
}

class LongNameTest : public ::testing::Test {
 protected:
  test::TempDir run{"long-name"};
  test::ScopedEnv documents{"QUORLANE_DOCUMENTS", (run.path() / "Documents").string()};
  test::ScopedEnv group{"QUORLANE_GROUP", (run.path() / "group").string()};
  test::ScopedEnv inbox{"QUORLANE_INBOX", ""};
  test::ScopedEnv noDisplay{"DISPLAY", ""};
  test::ScopedEnv noWayland{"WAYLAND_DISPLAY", ""};
  test::ScopedEnv quiet{"QUORLANE_DISCOVERY_QUIET", "1"};
};

TEST_F(LongNameTest, QfpextStoresAFileWithTheLongestNameAndShortensASecondCopy) {
  const fs::path shared = run.path() / "group" / "SharedItems";
  for (const std::string& name : {longCjkName(), std::string(251, 'n') + ".pdf"}) {
    const fs::path file = run.path() / name;
    ASSERT_TRUE(test::writeBarsPdf(file, 1));
    for (int share = 0; share < 2; ++share) {
      const fs::path log = run.path() / "qfpext.log";
      test::ChildProcess qfpext({test::binaryDir() + "/bin/qfpext", file.string()}, log);
      EXPECT_EQ(qfpext.wait(120s), 0) << name.size() << " bytes: " << test::readFile(log);
      EXPECT_EQ(test::readFile(log).find("Could not save"), std::string::npos) << test::readFile(log);
    }
    const std::set<std::string> stored = namesIn(shared);
    ASSERT_EQ(stored.size(), 2u) << name.size() << " bytes";
    EXPECT_EQ(stored.count(name), 1u) << "the first share keeps the name as given";
    for (const std::string& storedName : stored) {
      EXPECT_LE(storedName.size(), 255u);
      EXPECT_TRUE(storedName.ends_with(".pdf")) << storedName;
      EXPECT_TRUE(g_utf8_validate(storedName.data(), gssize(storedName.size()), nullptr)) << storedName;
      EXPECT_EQ(test::readFile(shared / storedName), test::readFile(file)) << storedName;
    }
    fs::remove_all(shared);
  }
}

TEST_F(LongNameTest, QuorlaneOpensAFileWithTheLongestNameFromItsInboxCopy) {
  const std::string name = longCjkName();
  const fs::path file = run.path() / name;
  ASSERT_TRUE(test::writeBarsPdf(file, 1));
  test::writeFile(run.path() / "opened.quorlane", "await \"Selected: 1 / 1\" 60\n");
  const fs::path log = run.path() / "quorlane.log";
  test::ChildProcess quorlane({test::binaryDir() + "/bin/quorlane", "--headless", "--script",
                               (run.path() / "opened.quorlane").string(), file.string()},
                              log);
  EXPECT_EQ(quorlane.wait(120s), 0) << test::readFile(log);
  EXPECT_EQ(test::readFile(log).find("cannot"), std::string::npos) << test::readFile(log);
  EXPECT_EQ(namesIn(run.path() / "Documents" / "Inbox"), std::set<std::string>{}) << "the copy went with the run";
}

}  // namespace
}  // namespace quorlane
