// Files replaced whole: a reader finds the old content or the new, never a
// part, and a failed write leaves nothing of itself behind.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/AtomicFile.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

std::vector<uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

mode_t modeOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// Sets the process's umask for the object's lifetime.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(previous_); }

 private:
  mode_t previous_;
};

TEST(AtomicFileTest, ReplacesTheTargetWholeWithThePermissionsAsked) {
  TempDir dir;
  ScopedUmask mask(022);
  const auto target = dir / "settings.plist";
  ASSERT_EQ(AtomicFile::write(target, bytes("a longer first version")), std::nullopt);
  ASSERT_EQ(AtomicFile::write(target, bytes("second")), std::nullopt);
  EXPECT_EQ(test::readFile(target), "second");
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"settings.plist"}) << "no temporary file is left";
  EXPECT_EQ(modeOf(target), 0600u);

  // An empty file is a file too; a shared one gets what the umask leaves.
  const auto shared = dir / "item.txt";
  ASSERT_EQ(AtomicFile::write(shared, {}, AtomicFile::Access::umask), std::nullopt);
  EXPECT_EQ(fs::file_size(shared), 0u);
  EXPECT_EQ(modeOf(shared), 0644u);
  {
    // Owner-only holds however loose the umask.
    ScopedUmask loose(0);
    ASSERT_EQ(AtomicFile::write(target, bytes("third")), std::nullopt);
    EXPECT_EQ(modeOf(target), 0600u);
  }
}

// What a killed write leaves is removed; any other file stays, hidden or
// not, however much its name looks like a temporary one.
TEST(AtomicFileTest, OnlyTheTemporaryFilesOfWritesAreLeftovers) {
  test::TempDir dir;
  const std::vector<std::pair<std::string, bool>> files = {
      {".quorlane-write-1a2b3c4d", true},   {".quorlane-write-00000000", true}, {"settings.archive", false},
      {".hidden", false},                   {".notes.20231201", false},         {".report.deadbeef", false},
      {".settings.archive.1a2b3c4d", false}, {".quorlane-write-1A2B3C4D", false}, {".quorlane-write-1a2b3c4", false},
      {".quorlane-write-1a2b3c4d0", false}, {"quorlane-write-1a2b3c4d", false},
  };
  for (const auto& [name, leftover] : files) {
    test::writeFile(dir / name, "x");
    EXPECT_EQ(AtomicFile::isTemporaryName(name), leftover) << name;
  }
  std::filesystem::create_directories(dir / ".quorlane-write-0badf00d");
  EXPECT_EQ(AtomicFile::removeLeftovers(dir.path()), 2u);
  for (const auto& [name, leftover] : files) EXPECT_EQ(std::filesystem::exists(dir / name), !leftover) << name;
  EXPECT_TRUE(std::filesystem::exists(dir / ".quorlane-write-0badf00d")) << "only files";
  EXPECT_EQ(AtomicFile::removeLeftovers(dir / "missing"), 0u);
}

// A target whose name takes all the file system allows (255 bytes) is
// written all the same: the hidden file beside it has a short name of its
// own, whatever the target's.
TEST(AtomicFileTest, ATargetWithTheLongestNameIsWritten) {
  TempDir dir;
  const std::string longest = std::string(251, 'n') + ".pdf";
  ASSERT_EQ(AtomicFile::write(dir / longest, bytes("whole")), std::nullopt);
  EXPECT_EQ(test::readFile(dir / longest), "whole");
  std::string error;
  auto taken = AtomicFile::writeUnderFreeName(
      dir.path(), [&](int32_t number) { return number == 0 ? longest : std::string(249, 'n') + "-1.pdf"; },
      bytes("second"), error);
  ASSERT_TRUE(taken) << error;
  EXPECT_EQ(test::readFile(dir / *taken), "second");
  EXPECT_EQ(namesIn(dir.path()).size(), 2u) << "no temporary is left";
}

TEST(AtomicFileTest, AFailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
  struct Case {
    const char* name;
    const char* reason;  // how the error text starts
    std::function<void(const fs::path& target)> arrange;
  };
  // The file size limit stands in for a full disk: the write stops half-way.
  struct rlimit unlimited {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &unlimited), 0);
  auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  const Case cases[] = {
      {"the disk fills up", "write: ",
       [](const fs::path&) {
         struct rlimit small {};
         ::getrlimit(RLIMIT_FSIZE, &small);
         small.rlim_cur = 4096;
         ::setrlimit(RLIMIT_FSIZE, &small);
       }},
      {"the name is taken by a folder", "rename: ",
       [](const fs::path& target) {
         fs::remove(target);
         fs::create_directories(target / "inside");
       }},
      {"the folder is gone", "create ", [](const fs::path& target) { fs::remove_all(target.parent_path()); }},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const auto folder = dir / "store";
    fs::create_directory(folder);
    const auto target = folder / "printers.archive";
    ASSERT_EQ(AtomicFile::write(target, bytes("old")), std::nullopt) << c.name;
    c.arrange(target);
    auto problem = AtomicFile::write(target, std::vector<uint8_t>(64 * 1024, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &unlimited);
    ASSERT_TRUE(problem) << c.name;
    EXPECT_TRUE(problem->starts_with(c.reason)) << c.name << ": " << *problem;
    if (fs::is_regular_file(target)) {
      EXPECT_EQ(test::readFile(target), "old") << c.name;
    } else if (fs::is_directory(target)) {
      EXPECT_EQ(namesIn(target), std::vector<std::string>{"inside"}) << c.name;
    }
    if (fs::exists(folder)) {
      EXPECT_EQ(namesIn(folder), std::vector<std::string>{"printers.archive"}) << c.name << ": no temporary is left";
    }
  }
  std::signal(SIGXFSZ, previousHandler);
}

}  // namespace
}  // namespace quorlane
