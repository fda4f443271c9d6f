/*
 * Computes the program's folders from environment variables, with fallbacks under the XDG data
 * home or HOME, and checks, creates and protects them. DataFolders::resolveRelativeFolders
 * rewrites relative variables once at start, so later reads see absolute paths. Paths::useTemp
 * overrides the temp folder for all threads under a mutex. Containment is a component-wise prefix
 * test on lexically normalised paths.
 */
#include "platform/foundation/Paths.h"

#include "platform/foundation/DataFolders.h"
#include "platform/foundation/Environment.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <vector>

namespace quorlane {

namespace fs = std::filesystem;

namespace {

std::optional<fs::path> fromEnv(const char* name) {
  auto value = env::text(name);
  if (!value) return std::nullopt;
  return fs::path(*value);
}

fs::path home() {
  if (auto h = fromEnv("HOME")) return *h;
  // Without HOME, the folders fall under the system temporary directory.
  return fs::temp_directory_path();
}

// The variables that name a folder; a relative one is made absolute at start.
constexpr const char* kFolderVariables[] = {
    "QUORLANE_DOCUMENTS", "QUORLANE_TEMP",     "QUORLANE_INBOX",       "QUORLANE_GROUP",
    "QUORLANE_RESOURCES", "QUORLANE_PICTURES", "QUORLANE_FONTS",       "QUORLANE_ACCESSORIES",
    "QUORLANE_CONTACTS",  "QUORLANE_PICKER_FOLDER", "XDG_DATA_HOME",   "XDG_CONFIG_HOME",
    "XDG_PICTURES_DIR",
};

// `path` with "." and ".." resolved and without a trailing separator.
fs::path comparable(const fs::path& path) {
  fs::path normalised = path.lexically_normal();
  // For example "/a/b/" normalises to "/a/b/", which has an empty filename, so its parent "/a/b"
  // is used; the root "/" is kept as is.
  return normalised.has_filename() || normalised == normalised.root_path() ? normalised : normalised.parent_path();
}

// Set once at the start, read by every thread that spools.
std::mutex chosenTempLock;
std::optional<fs::path> chosenTemp;

fs::path dataHomeFolder() {
  if (auto x = fromEnv("XDG_DATA_HOME")) return *x;
  return home() / ".local" / "share";
}

fs::path executableDir() {
  std::error_code ec;
  auto exe = fs::read_symlink("/proc/self/exe", ec);
  // When /proc/self/exe cannot be read, the working directory is used.
  return ec ? fs::current_path() : exe.parent_path();
}

}  // namespace

fs::path Paths::dataHome() { return dataHomeFolder(); }

fs::path DataFolders::dataFolder() { return dataHomeFolder() / "quorlane"; }

fs::path Paths::documents() {
  if (auto p = fromEnv("QUORLANE_DOCUMENTS")) return *p;
  return dataHome() / "quorlane" / "Documents";
}

fs::path Paths::temp() {
  {
    std::lock_guard lock(chosenTempLock);
    // A chosen folder beats QUORLANE_TEMP, which beats the default under Documents.
    if (chosenTemp) return *chosenTemp;
  }
  if (auto p = fromEnv("QUORLANE_TEMP")) return *p;
  return defaultTemp();
}

void Paths::useTemp(const fs::path& folder) {
  std::lock_guard lock(chosenTempLock);
  chosenTemp = folder;
}

fs::path Paths::defaultTemp() { return documents() / "Temp"; }

fs::path Paths::inbox() {
  if (auto p = fromEnv("QUORLANE_INBOX")) return *p;
  return documents() / "Inbox";
}

fs::path Paths::sharedContainer() {
  if (auto p = fromEnv("QUORLANE_GROUP")) return *p;
  return dataHome() / "quorlane" / "group";
}

fs::path Paths::sharedItems() { return sharedContainer() / "SharedItems"; }

fs::path Paths::resources() {
  // The variable is read on every call, so it wins over the cached folder found beside the
  // executable.
  if (auto p = fromEnv("QUORLANE_RESOURCES")) return *p;
  // Found once: every image and text the screens load asks for it, and the
  // program does not move while it runs.
  static const fs::path beside = [] {
    auto dir = executableDir();
    for (const auto& candidate :
         {dir / "resources", dir / ".." / "resources", dir / ".." / "share" / "quorlane" / "resources"}) {
      std::error_code ec;
      // The first existing candidate wins, in this order; if none exists, the first is answered
      // anyway.
      if (fs::is_directory(candidate, ec)) return fs::weakly_canonical(candidate, ec);
    }
    return dir / "resources";
  }();
  return beside;
}

fs::path Paths::pictures() {
  if (auto p = fromEnv("QUORLANE_PICTURES")) return *p;
  if (auto p = fromEnv("XDG_PICTURES_DIR")) return *p;
  return home() / "Pictures";
}

bool DataFolders::contains(const fs::path& folder, const fs::path& path) {
  const fs::path outer = comparable(folder);
  const fs::path inner = comparable(path);
  // Component-wise: "/d/q" contains "/d/q/Docs/../Temp", which normalises to "/d/q/Temp", and
  // itself. It does not contain "/d/qx", whose last component differs.
  auto [end, _] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
  return end == outer.end();
}

bool Paths::isPrivate(const fs::path& dir) {
  return DataFolders::contains(documents(), dir) || DataFolders::contains(temp(), dir) ||
         DataFolders::contains(inbox(), dir) || DataFolders::contains(sharedContainer(), dir);
}

void DataFolders::resolveRelativeFolders() {
  std::error_code ec;
  const fs::path workingDirectory = fs::current_path(ec);
  if (ec) return;
  for (const char* name : kFolderVariables) {
    auto value = fromEnv(name);
    // A relative value is joined to the working directory, so QUORLANE_TEMP=tmp in /w becomes
    // /w/tmp.
    if (!value || value->is_absolute()) continue;
    ::setenv(name, (workingDirectory / *value).lexically_normal().c_str(), 1);
  }
}

void DataFolders::protectOwnFolders() {
  const fs::path own = dataFolder();
  const fs::path shared = Paths::sharedItems();
  for (const fs::path& folder : {own, Paths::documents(), Paths::temp(), Paths::inbox(), Paths::sharedContainer(),
                                 shared, shared / "Album.imgprint"}) {
    // Folders that a variable moved outside the data folder keep the permissions the user gave
    // them.
    if (!contains(own, folder)) continue;
    struct stat status {};
    // lstat does not follow links, so a link in a folder's place is skipped rather than having its
    // target changed.
    if (::lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) continue;
    // Only the permission bits are compared, and 0755, for example, becomes 0700.
    if ((status.st_mode & 07777) != S_IRWXU) ::chmod(folder.c_str(), S_IRWXU);
  }
}

std::optional<std::string> Paths::ensureDirectory(const fs::path& dir) {
  std::error_code ec;
  // A file or a link that leads nowhere in the folder's place says so, not
  // "File exists".
  if (fs::is_symlink(fs::symlink_status(dir, ec)) && !fs::exists(fs::status(dir, ec))) {
    return dir.string() + " is a link to nothing";
  }
  if (fs::exists(fs::status(dir, ec)) && !fs::is_directory(dir, ec)) return dir.string() + " is not a folder";
  std::vector<fs::path> missing;
  // Records the folders that do not exist yet, deepest first: for /d/q/Documents/Temp with /d/q
  // present, Temp and then Documents. The root check stops the walk on an absolute path.
  for (fs::path p = dir; !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
    missing.push_back(p);
    if (p == p.parent_path()) break;
  }
  fs::create_directories(dir, ec);
  if (ec) return "cannot create " + dir.string() + ": " + ec.message();
  if (!fs::is_directory(dir, ec)) return dir.string() + " is not a folder";
  // Documents, Temp and Inbox hold the user's documents: the folders made for
  // them are owner only. A folder that existed (a setting may name any
  // folder) keeps its permissions.
  for (const auto& made : missing) {
    // isPrivate decides for each folder made, so a parent above Documents created on the way keeps
    // default permissions.
    if (isPrivate(made)) fs::permissions(made, fs::perms::owner_all, fs::perm_options::replace, ec);
  }
  // The folder must be searchable as well as writable.
  if (access(dir.c_str(), W_OK | X_OK) != 0) return "cannot write to " + dir.string();
  return std::nullopt;
}

}  // namespace quorlane
