#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "core/util/DirectoryManager.h"
#include "platform/foundation/Paths.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

TEST(DirectoryManagerTest, SharedFoldersAreCreatedOnce) {
  auto shared = DirectoryManager::shareDirectoryPath();
  EXPECT_EQ(shared, Paths::sharedContainer() / "SharedItems");
  EXPECT_TRUE(std::filesystem::is_directory(shared));
  test::writeFile(shared / "kept.txt", "x");
  EXPECT_EQ(DirectoryManager::shareDirectoryPath(), shared);
  EXPECT_TRUE(std::filesystem::exists(shared / "kept.txt"));
  EXPECT_EQ(DirectoryManager::shareImagesPath(), shared / "Album.imgprint");
  EXPECT_TRUE(std::filesystem::is_directory(shared / "Album.imgprint"));
  EXPECT_FALSE(DirectoryManager::securityApplicationGroupIdentifier().empty());
}

TEST(DirectoryManagerTest, FreeNamesAreNumberedBeforeTheLastDotAndClaimed) {
  test::TempDir folder;
  EXPECT_EQ(DirectoryManager::checkAvailableName("report.pdf", folder.path()), "report.pdf");
  EXPECT_EQ(DirectoryManager::checkAvailableName("report.pdf", folder.path()), "report-1.pdf");
  EXPECT_EQ(DirectoryManager::checkAvailableName("report.pdf", folder.path()), "report-2.pdf");
  EXPECT_TRUE(std::filesystem::exists(folder / "report-2.pdf")) << "claimed, not only checked";
  EXPECT_EQ(DirectoryManager::checkAvailableName("archive.tar.gz", folder.path()), "archive.tar.gz");
  EXPECT_EQ(DirectoryManager::checkAvailableName("archive.tar.gz", folder.path()), "archive.tar-1.gz");
  EXPECT_EQ(DirectoryManager::checkAvailableName("README", folder.path()), "README.");
  EXPECT_FALSE(DirectoryManager::checkAvailableName("x.pdf", folder / "missing"));
  // A name of only dots and an extension keeps its type; claimed files are the owner's only.
  EXPECT_EQ(DirectoryManager::checkAvailableName("..pdf", folder.path()), "item.pdf");
  EXPECT_EQ(DirectoryManager::checkAvailableName(".jpg", folder.path()), "item.jpg");
  EXPECT_EQ(std::filesystem::status(folder / "item.pdf").permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(DirectoryManagerTest, NamesFromOtherProgramsStayInTheFolder) {
  const std::pair<const char*, const char*> names[] = {
      {"../../etc/passwd", "_.._etc_passwd"}, {"..", "item"},       {".", "item"},
      {"", "item"},                          {".hidden", "hidden"}, {"a\\b\nc.txt", "a_b_c.txt"},
      {"/abs.pdf", "_abs.pdf"},              {"Foto \xc3\xa9.jpg", "Foto \xc3\xa9.jpg"},
  };
  for (const auto& [given, safe] : names) EXPECT_EQ(DirectoryManager::safeFileName(given), safe) << given;

  test::TempDir folder;
  auto name = DirectoryManager::checkAvailableName("../escape.pdf", folder.path());
  ASSERT_TRUE(name);
  EXPECT_TRUE(std::filesystem::exists(folder / *name));
  EXPECT_FALSE(std::filesystem::exists(folder.path().parent_path() / "escape.pdf"));
}

TEST(DirectoryManagerTest, ConcurrentWritersNeverShareAName) {
  test::TempDir folder;
  std::vector<std::string> names(16);
  std::vector<std::thread> writers;
  for (size_t i = 0; i < names.size(); ++i) {
    writers.emplace_back([&, i] { names[i] = DirectoryManager::checkAvailableName("photo.jpg", folder.path()).value(); });
  }
  for (auto& writer : writers) writer.join();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());
}

}  // namespace
}  // namespace quorlane
