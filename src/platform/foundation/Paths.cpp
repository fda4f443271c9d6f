#include "platform/foundation/Paths.h"

#include "platform/foundation/Environment.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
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
  return fs::temp_directory_path();
}

fs::path executableDir() {
  std::error_code ec;
  auto exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path() : exe.parent_path();
}

}  // namespace

fs::path Paths::dataHome() {
  if (auto x = fromEnv("XDG_DATA_HOME")) return *x;
  return home() / ".local" / "share";
}

fs::path Paths::documents() {
  if (auto p = fromEnv("QUORLANE_DOCUMENTS")) return *p;
  return dataHome() / "quorlane" / "Documents";
}

fs::path Paths::temp() {
  if (auto p = fromEnv("QUORLANE_TEMP")) return *p;
  return documents() / "Temp";
}

fs::path Paths::inbox() {
  if (auto p = fromEnv("QUORLANE_INBOX")) return *p;
  return documents() / "Inbox";
}

fs::path Paths::sharedContainer() {
  if (auto p = fromEnv("QUORLANE_GROUP")) return *p;
  return dataHome() / "quorlane" / "group";
}

fs::path Paths::resources() {
  if (auto p = fromEnv("QUORLANE_RESOURCES")) return *p;
  // Found once: every image and text the screens load asks for it, and the
  // program does not move while it runs.
  static const fs::path beside = [] {
    auto dir = executableDir();
    for (const auto& candidate :
         {dir / "resources", dir / ".." / "resources", dir / ".." / "share" / "quorlane" / "resources"}) {
      std::error_code ec;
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

bool Paths::isPrivate(const fs::path& dir) {
  auto inside = [&](const fs::path& folder) {
    auto [end, _] = std::mismatch(folder.begin(), folder.end(), dir.begin(), dir.end());
    return end == folder.end();
  };
  return inside(documents()) || inside(temp()) || inside(inbox()) || inside(sharedContainer());
}

std::optional<std::string> Paths::ensureDirectory(const fs::path& dir) {
  std::error_code ec;
  std::vector<fs::path> missing;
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
    if (isPrivate(made)) fs::permissions(made, fs::perms::owner_all, fs::perm_options::replace, ec);
  }
  if (access(dir.c_str(), W_OK | X_OK) != 0) return "cannot write to " + dir.string();
  return std::nullopt;
}

}  // namespace quorlane
