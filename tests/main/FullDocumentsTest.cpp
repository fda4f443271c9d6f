// Settings changed while the Documents folder is full: the user is told,
// once for each thing that was not saved, what it was and why, and the file
// holds none of it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "integration/imapreplies/ScriptedImapServer.h"
#include "integration/support/ChildProcess.h"
#include "support/SourceTree.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

size_t occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class FullDocumentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(documents);
    // A mount namespace of this process's own (the programs it starts
    // inherit it), so the small file system is nobody else's.
    if (::unshare(CLONE_NEWNS) != 0 && errno == EPERM) GTEST_SKIP() << "mounting a file system needs root";
    ASSERT_EQ(::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0) << std::strerror(errno);
    ASSERT_EQ(::mount("tmpfs", documents.c_str(), "tmpfs", 0, "size=4m,mode=0700"), 0) << std::strerror(errno);
    mounted = true;
  }
  void TearDown() override {
    if (mounted) ::umount2(documents.c_str(), MNT_DETACH);
  }

  // Fills the file system that holds Documents to its last byte.
  void fill() {
    const int fd = ::open((documents / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    const std::vector<char> block(4096, 'x');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    ::write(fd, block.data(), 1);  // the last bytes of a part-filled page
    EXPECT_EQ(errno, ENOSPC);
    ::close(fd);
  }

  test::TempDir run{"full-documents"};
  const fs::path documents = run.path() / "Documents";
  bool mounted = false;
  test::ScopedEnv documentsFolder{"QUORLANE_DOCUMENTS", documents.string()};
  test::ScopedEnv group{"QUORLANE_GROUP", (run.path() / "group").string()};
  test::ScopedEnv quiet{"QUORLANE_DISCOVERY_QUIET", "1"};
  test::ScopedEnv noDisplay{"DISPLAY", ""};
  test::ScopedEnv noWayland{"WAYLAND_DISPLAY", ""};
};

// The mail hint shown and the mail account (host, port, security and user,
// written once the server has accepted the login): two alerts, each once,
// naming what was lost and the disk's reason; the settings file never holds
// the account.
TEST_F(FullDocumentsTest, EachUnsavedSettingIsToldOnceWithItsReason) {
  // A first run makes what a start needs (the lock, the logs' folder).
  test::writeFile(run.path() / "idle.quorlane", "wait 1\n");
  {
    test::ChildProcess first({test::binaryDir() + "/bin/quorlane", "--headless", "--script",
                              (run.path() / "idle.quorlane").string()},
                             run.path() / "first.log");
    ASSERT_EQ(first.wait(60s), 0) << test::readFile(run.path() / "first.log");
  }
  // A server that takes the login: only an account it accepted is stored.
  test::ScriptedImapServer server([](const std::string& tag, const std::string& command) -> std::string {
    if (command.starts_with("LIST")) return "* LIST () \"/\" \"INBOX\"\r\n" + tag + " OK done\r\n";
    return tag + " OK done\r\n";
  });
  fill();
  const std::string hint = "Failed to save settings (the mail hint shown): write: No space left on device";
  const std::string account = "Failed to save settings (the mail account): write: No space left on device";
  test::writeFile(run.path() / "mail.quorlane",
                  "tap \"E-mail\"\n"
                  "await \"Tap here to set up your e-mail account\" 30\n"
                  "tap \"Tap here to set up your e-mail account\"\n"
                  "await \"E-mail account\" 30\n"
                  "answer \"OK\"\n"
                  "await \"" + hint + "\" 30\n"
                  "answer \"OK\"\n"
                  "tap \"Show advanced settings\"\n"
                  "tap \"user\"\ntype \"bob\"\n"
                  "tap \"password\"\ntype \"secret\"\n"
                  "tap \"imap.example.com\"\ntype \"127.0.0.1\"\n"
                  "tap \"143\"\ntype \"" + std::to_string(server.port()) + "\"\n"
                  "tap \"Verify\"\n"
                  "await \"" + account + "\" 60\n"
                  "answer \"OK\"\n"
                  "wait 2\n");
  const fs::path log = run.path() / "mail.log";
  test::ChildProcess quorlane({test::binaryDir() + "/bin/quorlane", "--headless", "--script",
                               (run.path() / "mail.quorlane").string()},
                              log);
  EXPECT_EQ(quorlane.wait(120s), 0) << test::readFile(log);
  const std::string said = test::readFile(log);
  EXPECT_EQ(occurrences(said, "Alert error: " + hint), 1u) << said;
  EXPECT_EQ(occurrences(said, "Alert error: " + account), 1u) << said;
  EXPECT_EQ(test::readFile(documents / "settings.archive").find("127.0.0.1"), std::string::npos);
}

}  // namespace
}  // namespace quorlane
