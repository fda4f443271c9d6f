// Two quorlane programs on Documents folders of their own that share one
// Inbox: a start of either removes only what runs that have ended left
// there, never the copy the other is still writing.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "integration/support/ChildProcess.h"
#include "integration/support/WallClockWait.h"
#include "support/SourceTree.h"
#include "support/TempDir.h"
#include "support/TestDocuments.h"

namespace quorlane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class SharedInbox : public ::testing::Test {
 protected:
  test::TempDir run{"shared-inbox"};
  const fs::path inbox = run.path() / "Inbox";
  test::ScopedEnv sharedInbox{"QUORLANE_INBOX", inbox.string()};
  test::ScopedEnv quiet{"QUORLANE_DISCOVERY_QUIET", "1"};

  // A headless run on the Documents folder `folder`, driven by `script`,
  // with `opened` on its command line.
  std::unique_ptr<test::ChildProcess> headless(const std::string& folder, const std::string& script,
                                               std::vector<std::string> opened = {}) {
    test::ScopedEnv documents{"QUORLANE_DOCUMENTS", (run.path() / folder).string()};
    const fs::path file = run.path() / ("start-" + std::to_string(++starts));
    test::writeFile(file.string() + ".quorlane", script);
    std::vector<std::string> command{test::binaryDir() + "/bin/quorlane", "--headless", "--script",
                                     file.string() + ".quorlane"};
    command.insert(command.end(), opened.begin(), opened.end());
    return std::make_unique<test::ChildProcess>(command, file.string() + ".log");
  }
  std::string log(int start) const { return test::readFile(run.path() / ("start-" + std::to_string(start) + ".log")); }
  // A start that ends at once.
  void startAndEnd(const std::string& folder) {
    EXPECT_EQ(headless(folder, "wait 1\n")->wait(60s), 0) << log(starts);
  }

  // A pipe named `name` that a run reads its document from, fed half of
  // `bytes` and held open, so that the run's copy into the Inbox waits for
  // the rest; answers the end the test writes to.
  int halfFedPipe(const std::string& name, const std::string& bytes) {
    const fs::path pipe = run.path() / name;
    EXPECT_EQ(::mkfifo(pipe.c_str(), 0600), 0) << std::strerror(errno);
    const int feed = ::open(pipe.c_str(), O_RDWR | O_CLOEXEC);
    EXPECT_GE(feed, 0) << std::strerror(errno);
    const size_t half = std::min<size_t>(bytes.size() / 2, 4096);
    EXPECT_EQ(::write(feed, bytes.data(), half), ssize_t(half));
    return feed;
  }
  // The hidden file the copy of `name` is being written to, once it exists
  // (the one copy under way: the writer's hidden names do not name the copy).
  std::optional<fs::path> unfinishedCopy(const std::string& name) const {
    std::optional<fs::path> found;
    EXPECT_TRUE(test::waitFor(
        [&] {
          std::error_code error;
          for (fs::directory_iterator it(inbox, error), end; !error && it != end; it.increment(error)) {
            if (it->path().filename().string().starts_with(".quorlane-write-")) found = it->path();
          }
          return found.has_value();
        },
        60s))
        << "no copy of " << name << " was begun in " << inbox;
    return found;
  }

  int starts = 0;
};

// A program copies a document from a pipe while a program on other
// Documents starts: the half-written copy stays and the document opens once
// whole. The half-written copy of a run that was killed goes only at a
// start on that run's Documents, and a hidden file no run recorded stays.
TEST_F(SharedInbox, AStartRemovesOnlyTheUnfinishedCopiesOfEndedRuns) {
  const fs::path whole = run.path() / "three pages.pdf";
  ASSERT_TRUE(test::writeBarsPdf(whole, 3));
  const std::string bytes = test::readFile(whole);
  fs::create_directories(inbox);
  test::writeFile(inbox / ".report.pdf.0badf00d", "no run's");

  int feed = halfFedPipe("pipe.pdf", bytes);
  auto writing = headless("A", "await \"Selected: 3 / 3\" 90\n", {(run.path() / "pipe.pdf").string()});
  const int writingStart = starts;
  const auto unfinished = unfinishedCopy("pipe.pdf");
  ASSERT_TRUE(unfinished);
  startAndEnd("B");
  EXPECT_TRUE(fs::exists(*unfinished)) << "the copy a running program writes";
  const size_t rest = bytes.size() - std::min<size_t>(bytes.size() / 2, 4096);
  EXPECT_EQ(::write(feed, bytes.data() + bytes.size() - rest, rest), ssize_t(rest));
  ::close(feed);
  EXPECT_EQ(writing->wait(120s), 0) << "the document opens once its copy is whole: " << log(writingStart);

  feed = halfFedPipe("killed.pdf", bytes);
  auto killed = headless("A", "await \"never shown\" 600\n", {(run.path() / "killed.pdf").string()});
  const auto left = unfinishedCopy("killed.pdf");
  ASSERT_TRUE(left);
  killed->signal(SIGKILL);
  killed->wait(10s);
  ::close(feed);
  startAndEnd("B");
  EXPECT_TRUE(fs::exists(*left)) << "a start on other Documents knows nothing of the killed run";
  startAndEnd("A");
  EXPECT_FALSE(fs::exists(*left)) << "the half-written copy of the killed run";
  EXPECT_EQ(test::readFile(inbox / ".report.pdf.0badf00d"), "no run's");
}

}  // namespace
}  // namespace quorlane
