// Files read whole stop at their reader's size: one byte over fails with a
// clear error, and a store that meets such a file keeps it aside, unchanged,
// instead of loading part of it or overwriting it.

#include "platform/foundation/BoundedFile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/archive/ArchiveFile.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

TEST(BoundedFileTest, ReadsUpToTheLimitAndNotOneByteMore) {
  test::TempDir folder;
  struct Case {
    const char* what;
    std::optional<size_t> size;  // none: no file
    bool read;
    std::string error;
  } cases[] = {
      {"empty", 0, true, ""},
      {"at the limit", 1000, true, ""},
      {"one byte over", 1001, false, "larger than 1000 bytes"},
      {"missing", std::nullopt, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto file = folder / c.what;
    if (c.size) test::writeFile(file, std::string(*c.size, 'x'));
    std::string error = "stale";
    const auto bytes = BoundedFile::read(file, 1000, &error);
    EXPECT_EQ(bytes.has_value(), c.read);
    if (bytes) {
      EXPECT_EQ(bytes->size(), *c.size);
    }
    EXPECT_EQ(error, c.error);
  }
  // What is no regular file is bounded by what it delivers.
  std::string error;
  EXPECT_FALSE(BoundedFile::read("/dev/zero", 1000, &error));
  EXPECT_EQ(error, "larger than 1000 bytes");
}

TEST(BoundedFileTest, UserDefaultsOneByteOverTheArchiveLimitAreSetAsideWhole) {
  auto& defaults = UserDefaults::standardUserDefaults();
  const auto file = Paths::documents() / UserDefaults::kFileName;
  // A JSON object, and the same padded with spaces to one byte over the limit
  // (the limit itself is read as BoundedFile reads any file).
  const std::string json = R"({"promo":"kept"})";
  for (size_t size : {json.size(), ArchiveFile::kMaxBytes + 1}) {
    SCOPED_TRACE(size);
    std::filesystem::remove_all(Paths::documents());
    std::filesystem::create_directories(Paths::documents());
    test::writeFile(file, json + std::string(size - json.size(), ' '));
    defaults.reset();
    const bool fits = size <= ArchiveFile::kMaxBytes;
    EXPECT_EQ(defaults.stringForKey("promo"), fits ? std::optional<std::string>("kept") : std::nullopt);
    EXPECT_EQ(std::filesystem::exists(file), fits);
    size_t aside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Paths::documents())) {
      if (entry.path().filename().string().starts_with(std::string(UserDefaults::kFileName) + ".bad-")) {
        EXPECT_EQ(entry.file_size(), size);
        ++aside;
      }
    }
    EXPECT_EQ(aside, fits ? 0u : 1u);
  }
  defaults.reset();
}

}  // namespace
}  // namespace quorlane
