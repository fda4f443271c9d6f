// A document opened with `quorlane FILE` is refused by the user's name for
// it, even when its Inbox copy had to be named otherwise.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "integration/support/ChildProcess.h"
#include "support/SourceTree.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(OpenedDocument, IsRefusedByTheUsersNameWhenItsCopyIsNamedOtherwise) {
  test::TempDir run("opened-copy-name");
  const auto documents = run.path() / "Documents";
  test::ScopedEnv documentsFolder{"QUORLANE_DOCUMENTS", documents.string()};
  test::ScopedEnv quiet{"QUORLANE_DISCOVERY_QUIET", "1"};
  // A file of that name that the program did not make holds the name in the
  // Inbox: the copy takes another.
  fs::create_directories(documents / "Inbox");
  test::writeFile(documents / "Inbox" / "figures.pdf", "the user's own");
  test::writeFile(run.path() / "figures.pdf", "<html>not a PDF</html>");
  test::writeFile(run.path() / "refused.quorlane", "await \"Error\" 30\n");

  const auto log = run.path() / "quorlane.log";
  test::ChildProcess program({test::binaryDir() + "/bin/quorlane", "--headless", "--script",
                              (run.path() / "refused.quorlane").string(), (run.path() / "figures.pdf").string()},
                             log);
  EXPECT_EQ(program.wait(60s), 0) << test::readFile(log);
  EXPECT_NE(test::readFile(log).find("Cannot open figures.pdf\nThe file is not a PDF document or is damaged."),
            std::string::npos)
      << test::readFile(log);
  EXPECT_EQ(test::readFile(documents / "Inbox" / "figures.pdf"), "the user's own");
}

}  // namespace
}  // namespace quorlane
