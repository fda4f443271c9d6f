// Helper programs' folders in the system's temporary folder: a start removes
// those a killed process left, never one a live process holds, nor a folder
// of the same name that none of ours made.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/foundation/ScratchFolder.h"
#include "support/ForkAtRest.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

namespace fs = std::filesystem;

TEST(ScratchFolderTest, OnlyFoldersOfEndedProcessesAreRemoved) {
  test::TempDir tmp("scratch");
  test::ScopedEnv temporaryFolder("TMPDIR", tmp.path().string());
  std::string error;
  auto live = ScratchFolder::make("quorlane-web", &error);
  ASSERT_TRUE(live) << error;
  EXPECT_EQ(live->path().parent_path(), tmp.path());
  EXPECT_EQ(fs::status(live->path()).permissions() & fs::perms::mask, fs::perms::owner_all);

  // A process killed with its folder: nothing of it runs to remove it.
  const pid_t child = test::forkAtRest();
  if (child == 0) {
    auto folder = ScratchFolder::make("quorlane-web", nullptr);
    test::writeFile(folder->path() / "Default" / "Cookies", "session");
    ::_exit(folder ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_EQ(status, 0);
  fs::create_directories(tmp.path() / "quorlane-web-notours");
  fs::create_directories(tmp.path() / "quorlane-office-XYZ123");
  ASSERT_EQ(std::distance(fs::directory_iterator(tmp.path()), fs::directory_iterator()), 4);

  EXPECT_EQ(ScratchFolder::removeLeftovers("quorlane-web"), 1u);
  EXPECT_TRUE(fs::exists(live->path()));
  EXPECT_TRUE(fs::exists(tmp.path() / "quorlane-web-notours"));
  EXPECT_TRUE(fs::exists(tmp.path() / "quorlane-office-XYZ123"));
  EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path()), fs::directory_iterator()), 3);

  const fs::path gone = live->path();
  live.reset();
  EXPECT_FALSE(fs::exists(gone)) << "a folder goes with its owner";
}

}  // namespace
}  // namespace quorlane
