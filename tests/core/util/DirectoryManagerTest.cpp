/*
 * Tests DirectoryManager's file-name and folder helpers. Shared folders are made under the shared
 * container on first use and kept afterwards. checkAvailableName picks a free name in a folder and
 * creates that file at once, so later calls and other threads see the name as taken. It numbers
 * clashes before the last dot. safeFileName rewrites names from other programs so that they stay
 * inside the folder. copyUnderAvailableName copies a descriptor's bytes under such a name,
 * shortening names that are too long.
 */
#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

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
  // A second call returns the same path and leaves the existing contents, so the folder is not
  // recreated.
  EXPECT_EQ(DirectoryManager::shareDirectoryPath(), shared);
  EXPECT_TRUE(std::filesystem::exists(shared / "kept.txt"));
  EXPECT_EQ(DirectoryManager::shareImagesPath(), shared / "Album.imgprint");
  EXPECT_TRUE(std::filesystem::is_directory(shared / "Album.imgprint"));
  EXPECT_FALSE(DirectoryManager::securityApplicationGroupIdentifier().empty());
}

TEST(DirectoryManagerTest, FreeNamesAreNumberedBeforeTheLastDotAndClaimed) {
  test::TempDir folder;
  EXPECT_EQ(DirectoryManager::checkAvailableName("report.pdf", folder.path()), "report.pdf");
  // The first call created report.pdf, so the clash is numbered -1, then -2.
  EXPECT_EQ(DirectoryManager::checkAvailableName("report.pdf", folder.path()), "report-1.pdf");
  EXPECT_EQ(DirectoryManager::checkAvailableName("report.pdf", folder.path()), "report-2.pdf");
  EXPECT_TRUE(std::filesystem::exists(folder / "report-2.pdf")) << "claimed, not only checked";
  EXPECT_EQ(DirectoryManager::checkAvailableName("archive.tar.gz", folder.path()), "archive.tar.gz");
  // Numbering goes before the last dot only, so ".tar" stays part of the stem.
  EXPECT_EQ(DirectoryManager::checkAvailableName("archive.tar.gz", folder.path()), "archive.tar-1.gz");
  // A name without an extension comes back with a trailing dot added.
  EXPECT_EQ(DirectoryManager::checkAvailableName("README", folder.path()), "README.");
  // A missing folder gives none; the folder is not created.
  EXPECT_FALSE(DirectoryManager::checkAvailableName("x.pdf", folder / "missing"));
  // A name of only dots and an extension keeps its type; claimed files are the owner's only.
  EXPECT_EQ(DirectoryManager::checkAvailableName("..pdf", folder.path()), "item.pdf");
  EXPECT_EQ(DirectoryManager::checkAvailableName(".jpg", folder.path()), "item.jpg");
  // The permissions must equal exactly owner read and write, with no group or other bits.
  EXPECT_EQ(std::filesystem::status(folder / "item.pdf").permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(DirectoryManagerTest, NamesFromOtherProgramsStayInTheFolder) {
  // Per the table, slashes, backslashes and newlines become '_', leading dots are dropped and an
  // empty result becomes "item": "../../etc/passwd" turns into ".._.._etc_passwd" and then loses
  // its two leading dots.
  const std::pair<const char*, const char*> names[] = {
      {"../../etc/passwd", "_.._etc_passwd"}, {"..", "item"},       {".", "item"},
      {"", "item"},                          {".hidden", "hidden"}, {"a\\b\nc.txt", "a_b_c.txt"},
      {"/abs.pdf", "_abs.pdf"},              {"Foto \xc3\xa9.jpg", "Foto \xc3\xa9.jpg"},
  };
  for (const auto& [given, safe] : names) EXPECT_EQ(DirectoryManager::safeFileName(given), safe) << given;

  test::TempDir folder;
  // checkAvailableName sanitises the name too, so the claimed file is created inside the folder
  // and nothing is created in its parent.
  auto name = DirectoryManager::checkAvailableName("../escape.pdf", folder.path());
  ASSERT_TRUE(name);
  EXPECT_TRUE(std::filesystem::exists(folder / *name));
  EXPECT_FALSE(std::filesystem::exists(folder.path().parent_path() / "escape.pdf"));
}

// Names that take all the file system allows, or more: each copy of one is
// written, under a name within 255 bytes that keeps the extension and ends
// on a whole UTF-8 character, the first under the name as given when it fits.
TEST(DirectoryManagerTest, ANameTooLongIsShortenedKeepingItsExtension) {
  std::string cjk83;
  // 83 three-byte characters make 249 bytes, and with ".pdf" the name is 253 bytes; cjk100 gives
  // 300 + 4 = 304 bytes, which must be cut.
  for (int i = 0; i < 83; ++i) cjk83 += "\xe6\x96\x87";  // 249 bytes
  std::string cjk100;
  for (int i = 0; i < 100; ++i) cjk100 += "\xe6\x96\x87";
  const struct {
    const char* what;
    std::string name;
    std::string extension;
    // The last case's extension is left empty because a 300-byte extension cannot be kept within
    // 255 bytes.
    bool fitsAsGiven;
  } cases[] = {
      {"83 CJK characters", cjk83 + ".pdf", ".pdf", true},
      {"255 bytes", std::string(251, 'n') + ".pdf", ".pdf", true},
      {"300 bytes of CJK", cjk100 + ".pdf", ".pdf", false},
      {"a long extension", "report." + std::string(300, 'x'), "", false},
  };
  for (const auto& c : cases) {
    test::TempDir folder;
    for (int copy = 0; copy < 3; ++copy) {
      // Each copy carries one distinct byte, 'a', 'b' or 'c', so readFile shows which copy landed
      // under which name.
      const std::string source = std::string(1, char('a' + copy));
      std::string error;
      int pipe[2];
      // The pipe is the source descriptor: one byte is written and the write end is closed, so the
      // copy reads one byte and then end of file.
      ASSERT_EQ(::pipe(pipe), 0);
      ASSERT_EQ(::write(pipe[1], source.data(), 1), 1);
      ::close(pipe[1]);
      auto taken = DirectoryManager::copyUnderAvailableName(pipe[0], c.name, folder.path(), error);
      ::close(pipe[0]);
      ASSERT_TRUE(taken) << c.what << " copy " << copy << ": " << error;
      EXPECT_LE(taken->size(), 255u) << c.what;
      EXPECT_TRUE(g_utf8_validate(taken->data(), gssize(taken->size()), nullptr)) << c.what << ": " << *taken;
      if (!c.extension.empty()) {
        EXPECT_TRUE(taken->ends_with(c.extension)) << c.what << ": " << *taken;
      }
      if (copy == 0) {
        // Only the first copy may keep the given name, and only when it fits.
        EXPECT_EQ(*taken == c.name, c.fitsAsGiven) << c.what;
      }
      EXPECT_EQ(test::readFile(folder / *taken), source) << c.what;
    }
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) files += entry.is_regular_file();
    // Exactly three regular files must exist, so no temporary file is left behind by the copies.
    EXPECT_EQ(files, 3u) << c.what << ": three copies, no hidden file left";
  }
}

TEST(DirectoryManagerTest, ConcurrentWritersNeverShareAName) {
  test::TempDir folder;
  std::vector<std::string> names(16);
  std::vector<std::thread> writers;
  for (size_t i = 0; i < names.size(); ++i) {
    // Sixteen threads claim the same name at once; value() throws if any gets none.
    writers.emplace_back([&, i] { names[i] = DirectoryManager::checkAvailableName("photo.jpg", folder.path()).value(); });
  }
  for (auto& writer : writers) writer.join();
  std::sort(names.begin(), names.end());
  // After sorting, unique returning end means all sixteen names differ.
  EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());
}

}  // namespace
}  // namespace quorlane
