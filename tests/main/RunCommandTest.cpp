// What `make run` starts: the application as the user, on the machine's own
// network where the user's printers are; with SANDBOX=on, still as the user,
// inside a namespace that has only loopback.

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>

#include "integration/support/ChildProcess.h"
#include "support/SourceTree.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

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

}  // namespace
}  // namespace quorlane
