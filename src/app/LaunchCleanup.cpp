#include "app/LaunchCleanup.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/util/InboxCopies.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/DataFolders.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/FileDescriptor.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/ScratchFolder.h"
#include "platform/kits/addressbook/AddressBook.h"
#include "platform/web/Browser.h"
#include "platform/web/OfficeConverter.h"

namespace quorlane {

namespace fs = std::filesystem;

namespace {

// The private Temp folders in the system's temporary folder.
constexpr const char* kPrivateTempPrefix = "quorlane-temp";

constexpr std::string_view kMarkText =
    "Quorlane keeps its temporary print files in this folder and empties it at every start.\n";

// `path` with symbolic links and "." and ".." resolved, as far as it exists.
fs::path realPath(const fs::path& path) {
  std::error_code error;
  fs::path real = fs::weakly_canonical(path, error);
  return error ? path.lexically_normal() : real;
}

// The folders whose contents are the user's or another program's, by their
// real paths: a Temp folder that is one of them or holds one is never emptied.
std::vector<fs::path> foldersNeverEmptied() {
  std::error_code error;
  std::vector<fs::path> folders = {Paths::documents(), Paths::inbox(), Paths::sharedContainer(),
                                   DataFolders::dataFolder(), fs::temp_directory_path(error)};
  if (const std::optional<std::string> home = env::text("HOME")) folders.emplace_back(*home);
  for (fs::path& folder : folders) folder = realPath(folder);
  return folders;
}

// A folder the program keeps the user's content in, by its real path, and
// the words the start uses for it.
struct ContentFolder {
  fs::path path;
  std::string_view name;
};

// The content folder that `folder` (a real path) is or lies in, if any. Such
// a folder never takes the program's files: everything left in it would show
// as the user's (a spool file as a shared item, a downloaded picture in the
// photo library), and an empty one would be marked as Temp and emptied once
// it held the user's files.
std::optional<ContentFolder> contentFolderHolding(const fs::path& folder) {
  const ContentFolder folders[] = {{Paths::sharedItems(), "the shared items folder"},
                                   {addressbook::AddressBook().folder(), "the contacts folder"},
                                   {Paths::pictures(), "the photo library"}};
  for (const ContentFolder& content : folders) {
    const fs::path real = realPath(content.path);
    if (DataFolders::contains(real, folder)) return ContentFolder{real, content.name};
  }
  return std::nullopt;
}

// "it is the shared items folder PATH" or "it lies in ...".
std::string whereItLies(const fs::path& folder, const ContentFolder& content) {
  return fmt::format("it {} {} {}", folder == content.path ? "is" : "lies in", content.name, content.path.string());
}

bool isMarked(const fs::path& folder) {
  struct stat status {};
  return ::lstat((folder / LaunchCleanup::kTemporaryFolderMark).c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool mark(const fs::path& folder) {
  const fs::path file = folder / LaunchCleanup::kTemporaryFolderMark;
  FileDescriptor fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (fd.get() < 0) return false;
  return AtomicFile::writeAll(fd.get(), std::span(reinterpret_cast<const uint8_t*>(kMarkText.data()),
                                                  kMarkText.size())) == std::nullopt;
}

// The Temp folder this run holds: open and locked until the process ends, or
// a private folder that is its own anyway.
struct HeldTemporaryFolder {
  bool held = false;
  bool privateFolder = false;
  int lock = -1;  // never closed: the kernel lets go when the process ends
};

HeldTemporaryFolder& heldTemporaryFolder() {
  static HeldTemporaryFolder held;
  return held;
}

// Whether `folder` is held as its Temp by a running program (this one's
// included): its lock cannot be taken.
bool heldByARunningProgram(const fs::path& folder) {
  FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  return fd.get() >= 0 && ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

// Removes everything in `folder` but the mark file and the folders running
// programs hold as their Temp (one set inside this one).
void removeContents(const fs::path& folder, std::error_code& error) {
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->path().filename() == LaunchCleanup::kTemporaryFolderMark) continue;
    std::error_code ignored;
    if (it->is_directory(ignored) && !it->is_symlink(ignored) && heldByARunningProgram(it->path())) continue;
    fs::remove_all(it->path(), ignored);
  }
}

// Whether `folder` (a real path) is a Temp folder this program made: one
// that holds its mark. An empty folder is made one now; a folder that holds
// files but not the mark is the user's.
bool claimTemporaryFolder(const fs::path& folder) {
  std::error_code error;
  if (isMarked(folder)) return true;
  return fs::is_empty(folder, error) && !error && mark(folder);
}

}  // namespace

bool LaunchCleanup::chooseTemporaryFolder() {
  const fs::path named = Paths::temp();
  const std::optional<ContentFolder> content = contentFolderHolding(realPath(named));
  if (!content) return false;
  const std::string why = whereItLies(realPath(named), *content);
  const fs::path fallback = Paths::defaultTemp();
  if (!contentFolderHolding(realPath(fallback))) {
    QLOG_WARN("the Temp folder {} cannot be used: {}; the default Temp {} is used instead", named.string(), why,
              fallback.string());
    Paths::useTemp(fallback);
    return false;
  }
  // Documents itself lies in a content folder, and so would the default
  // Temp: the run keeps its files apart from the user's folders altogether,
  // in a folder the next start removes should this run be killed.
  static std::unique_ptr<ScratchFolder> privateTemp;
  std::string error;
  privateTemp = ScratchFolder::make(kPrivateTempPrefix, &error);
  if (!privateTemp) {
    // Printing still works, from the Temp the user named, which is left as it is.
    QLOG_WARN("no private folder can take the place of the Temp folder {}: {}", named.string(), error);
    return false;
  }
  QLOG_WARN("the Temp folder {} cannot be used: {}; a private folder {} in the system's temporary folder is used "
            "instead",
            named.string(), why, privateTemp->path().string());
  Paths::useTemp(privateTemp->path());
  return true;
}

std::optional<std::string> LaunchCleanup::holdTemporaryFolder() {
  HeldTemporaryFolder& held = heldTemporaryFolder();
  if (held.held) return std::nullopt;
  held.held = true;
  held.privateFolder = chooseTemporaryFolder();
  if (held.privateFolder) return std::nullopt;
  const fs::path temp = Paths::temp();
  // A Temp that is missing is made now, so that it is held before anything
  // is written into it; one that is no folder is told by the cleanup and by
  // the job that needs it.
  auto openFolder = [&temp] { return ::open(temp.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); };
  int opened = openFolder();
  if (opened < 0 && errno == ENOENT && temp.is_absolute() && !Paths::ensureDirectory(temp)) opened = openFolder();
  FileDescriptor fd(opened);
  if (fd.get() < 0) return std::nullopt;
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) {
    held.lock = fd.release();
    return std::nullopt;
  }
  if (errno != EWOULDBLOCK) {
    QLOG_WARN("the Temp folder {} cannot be locked for this run: {}", temp.string(), std::strerror(errno));
    return std::nullopt;
  }
  return fmt::format("the Temp folder {} is in use by another running Quorlane (with other Documents); set "
                     "QUORLANE_TEMP to a folder of this run's own",
                     temp.string());
}

void LaunchCleanup::cleanUpAfterEarlierRuns() {
  if (size_t removed = ScratchFolder::removeLeftovers(kPrivateTempPrefix)) {
    QLOG_INFO("removed {} private Temp folders of ended runs", removed);
  }
  // A start that could not hold its Temp ended before this; a run that got
  // here without the start's step (a test of the launch) takes it now.
  if (auto problem = holdTemporaryFolder()) {
    QLOG_WARN("{}: it is not emptied", *problem);
  } else if (!heldTemporaryFolder().privateFolder) {
    emptyTemporaryFolder(Paths::temp());
  }
  // Documents is this run's alone (the caller holds its lock); the Inbox may
  // be shared with programs on other Documents, so only the files that the
  // records of ended runs name go there.
  const size_t removed = AtomicFile::removeLeftovers(Paths::documents());
  if (removed > 0) QLOG_INFO("removed {} unfinished files of ended runs", removed);
  const size_t copies = InboxCopies::removeCopiesOfEndedRuns(Paths::documents(), Paths::inbox());
  if (copies > 0) QLOG_INFO("removed {} Inbox copies of ended runs, whole or unfinished", copies);
  web::Browser::removeLeftovers();
  web::OfficeConverter::removeLeftoverFolders();
}

void LaunchCleanup::emptyTemporaryFolder(const fs::path& temp) {
  const fs::path folder = realPath(temp);
  bool refused = !temp.is_absolute() || folder == folder.root_path();
  for (const fs::path& other : foldersNeverEmptied()) refused = refused || DataFolders::contains(folder, other);
  if (auto content = contentFolderHolding(folder)) {
    QLOG_WARN("the Temp folder {} is left as it is: {}", temp.string(), whereItLies(folder, *content));
    return;
  }
  if (refused) {
    QLOG_WARN("the Temp folder {} holds more than this program's files: not emptied", temp.string());
    return;
  }
  std::error_code error;
  if (folder == realPath(Paths::defaultTemp()) && DataFolders::contains(realPath(DataFolders::dataFolder()), folder)) {
    // The default Temp inside the program's own data folder: made by it, emptied without a mark.
    removeContents(folder, error);
  } else if (auto problem = Paths::ensureDirectory(folder)) {
    QLOG_WARN("the Temp folder {} cannot be used: {}", temp.string(), *problem);
  } else if (claimTemporaryFolder(folder)) {
    removeContents(folder, error);
  } else {
    QLOG_WARN("the Temp folder {} holds files this program did not make: not emptied", temp.string());
  }
  if (error && error != std::errc::no_such_file_or_directory) QLOG_INFO("Temp not emptied: {}", error.message());
}

}  // namespace quorlane
