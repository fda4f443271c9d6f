#pragma once

#include <filesystem>
#include <string>

namespace quorlane::test {

// A fresh folder under the system temporary folder (or under `parent`),
// removed with its contents.
class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "quorlane");
  TempDir(const std::string& prefix, const std::filesystem::path& parent);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Sets an environment variable for the object's lifetime.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::string& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  bool hadValue_ = false;
  std::string previous_;
};

// A folder whose files live in memory (/dev/shm) where the system has one,
// else the system temporary folder. For tests that write and sync files by
// the thousand, where waiting for the disk would be most of their time.
std::filesystem::path memoryBackedFolder();

// Reads a whole file; empty when it is missing.
std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& content);

}  // namespace quorlane::test
