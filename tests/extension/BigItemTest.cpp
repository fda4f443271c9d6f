// Large files handed to qfpext: the copy into the shared folder streams, so
// the program's peak memory does not grow with the file, and a copy that is
// cancelled leaves nothing behind.

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "extension/ExtensionContext.h"
#include "extension/SharedFileWriter.h"
#include "support/SourceTree.h"
#include "support/TempDir.h"

extern char** environ;

namespace quorlane {
namespace {

namespace fs = std::filesystem;

struct Run {
  int status = -1;
  long peakKiB = 0;  // the program's largest resident size
};

// qfpext with `file`, driven to "Done"; waited for with its resource use.
Run qfpextStoring(const fs::path& dir, const fs::path& file) {
  test::writeFile(dir / "run.script", "await \"Done\" 50\ntap \"Done\"\n");
  std::vector<std::string> words{test::binaryDir() + "/bin/qfpext", "--headless", "--script",
                                 (dir / "run.script").string(), file.string()};
  std::vector<char*> args;
  for (auto& word : words) args.push_back(word.data());
  args.push_back(nullptr);
  pid_t pid = 0;
  Run run;
  if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return run;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.peakKiB = usage.ru_maxrss;
  return run;
}

// A file of `size` bytes that starts like a PDF; the rest is a hole.
void makeSparse(const fs::path& path, uintmax_t size) {
  test::writeFile(path, "%PDF-1.4\n");
  fs::resize_file(path, size);
}

TEST(BigItemTest, AFileHandedToQfpextIsCopiedInBoundedMemory) {
  test::TempDir dir{"qfpext-big"};
  test::ScopedEnv group{"QUORLANE_GROUP", (dir.path() / "group").string()};
  const auto shared = dir.path() / "group" / "SharedItems";
  makeSparse(dir.path() / "small.pdf", 4096);
  auto small = qfpextStoring(dir.path(), dir.path() / "small.pdf");
  ASSERT_EQ(small.status, ExtensionContext::kExitCompleted);

  const uintmax_t bigSize = uintmax_t(256) << 20;
  makeSparse(dir.path() / "big.pdf", bigSize);
  auto big = qfpextStoring(dir.path(), dir.path() / "big.pdf");
  ASSERT_EQ(big.status, ExtensionContext::kExitCompleted);
  EXPECT_EQ(fs::file_size(shared / "big.pdf"), bigSize);
  // A copy held whole would add the file's 256 MiB.
  EXPECT_LT(big.peakKiB - small.peakKiB, 32 * 1024) << "peak " << big.peakKiB << " KiB, small " << small.peakKiB;
  fs::remove(dir.path() / "big.pdf");
  fs::remove(shared / "big.pdf");
}

TEST(BigItemTest, ACancelledCopyLeavesNothingBehind) {
  test::TempDir dir{"qfpext-cancel"};
  const auto folder = dir.path() / "shared";
  fs::create_directory(folder);
  makeSparse(dir.path() / "big.pdf", uintmax_t(64) << 20);
  int pieces = 0;
  std::string error;
  auto copied = SharedFileWriter::copy(folder, "big.pdf", dir.path() / "big.pdf", error, [&] { return ++pieces > 8; });
  EXPECT_FALSE(copied);
  EXPECT_EQ(error, "cancelled");
  EXPECT_TRUE(fs::is_empty(folder)) << "no hidden part of the copy stays";
}

}  // namespace
}  // namespace quorlane
