// What `make run` starts: the application as the user, on the machine's own
// network where the user's printers are; with SANDBOX=on, still as the user,
// inside a namespace that has only loopback.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "integration/support/ChildProcess.h"
#include "support/SourceTree.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The line of `make -n run` that starts the program.
std::string runLine(const test::TempDir& dir, const std::string& sandbox) {
  const auto out = dir / ("make-" + sandbox);
  test::ChildProcess make({"make", "-n", "-C", test::sourceDir(), "run", "BUILD=" + test::binaryDir(),
                           "SANDBOX=" + sandbox},
                          out);
  EXPECT_EQ(make.wait(60s), 0) << test::readFile(out);
  std::istringstream lines(test::readFile(out));
  for (std::string line; std::getline(lines, line);) {
    if (line.find("/bin/quorlane") != std::string::npos) return line;
  }
  ADD_FAILURE() << "make -n run names no quorlane:\n" << test::readFile(out);
  return {};
}

TEST(MakeRun, StartsTheProgramOnTheMachinesNetworkUnlessTheSandboxIsAskedFor) {
  test::TempDir dir("makerun");
  EXPECT_EQ(runLine(dir, "off").find("netns-run"), std::string::npos) << runLine(dir, "off");
  EXPECT_NE(runLine(dir, "on").find("scripts/netns-run.sh --as-user"), std::string::npos) << runLine(dir, "on");
}

// The sandbox is made as root, as sudo makes it, and the program then runs as
// the user sudo came from, with nothing but loopback to reach.
TEST(MakeRun, TheSandboxRunsTheProgramAsTheUserWithOnlyLoopback) {
  test::TempDir dir("sandbox");
  test::ScopedEnv uid("SUDO_UID", "65534");
  test::ScopedEnv gid("SUDO_GID", "65534");
  const auto out = dir / "id";
  test::ChildProcess sandboxed({test::sourceDir() + "/scripts/netns-run.sh", "--per-test", "--as-user", "sh", "-c",
                                "id -u; id -g; ip -o link show | cut -d: -f2"},
                               out);
  ASSERT_EQ(sandboxed.wait(60s), 0) << test::readFile(out);
  EXPECT_EQ(test::readFile(out), "65534\n65534\n lo\n");
}

// Started by root itself, the sandbox runs the program as root and says so;
// the test runs, which CI starts as root, hear nothing of it.
TEST(MakeRun, TheSandboxSaysWhenItRunsTheProgramAsRoot) {
  test::TempDir dir("sandbox-root");
  const std::string script = test::sourceDir() + "/scripts/netns-run.sh";
  const auto out = dir / "out", err = dir / "err";
  test::ChildProcess sandboxed(
      {"env", "-u", "SUDO_UID", "-u", "SUDO_GID", script, "--per-test", "--as-user", "id", "-u"}, out, err);
  ASSERT_EQ(sandboxed.wait(60s), 0) << test::readFile(err);
  EXPECT_EQ(test::readFile(out), "0\n");
  EXPECT_NE(test::readFile(err).find("netns-run: started by root, not through sudo"), std::string::npos)
      << test::readFile(err);

  const auto testOut = dir / "test-out", testErr = dir / "test-err";
  test::ChildProcess testRun({"env", "-u", "SUDO_UID", "-u", "SUDO_GID", script, "--per-test", "true"}, testOut,
                             testErr);
  ASSERT_EQ(testRun.wait(60s), 0) << test::readFile(testErr);
  EXPECT_EQ(test::readFile(testErr), "");
}

// A user on a machine without sudo hears what the sandbox needs, in a
// sentence, instead of the shell's "sudo: not found".
TEST(MakeRun, TheSandboxSaysWhatItNeedsWhereSudoIsMissing) {
  test::TempDir dir("sandbox-nosudo");
  // A copy the unprivileged user can read, and a PATH without sudo.
  fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  const auto script = dir / "netns-run.sh";
  fs::copy_file(test::sourceDir() + "/scripts/netns-run.sh", script);
  fs::create_directory(dir / "bin");
  fs::create_symlink("/usr/bin/id", dir / "bin" / "id");
  struct Case {
    std::vector<std::string> arguments;
    std::string says;
  };
  const std::vector<Case> cases = {
      {{"--per-test", "--as-user", "true"},
       "netns-run: make run SANDBOX=on needs sudo, and the right to use it, to make the private network namespace "
       "before it runs the program as you; sudo is not installed here\n"},
      {{"--per-test", "true"},
       "netns-run: making the private network namespace needs root: run this as root, or install sudo"},
  };
  for (const auto& c : cases) {
    const auto err = dir / ("err" + std::to_string(c.arguments.size()));
    std::vector<std::string> command{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                                      "env",     "PATH=" + (dir / "bin").string(), "/bin/bash", script.string()};
    command.insert(command.end(), c.arguments.begin(), c.arguments.end());
    test::ChildProcess user(command, "/dev/null", err);
    EXPECT_EQ(user.wait(60s), 1) << c.arguments[1] << ": " << test::readFile(err);
    EXPECT_EQ(test::readFile(err).find(c.says), 0u) << c.arguments[1] << ": " << test::readFile(err);
  }
}

}  // namespace
}  // namespace quorlane
