#include "core/util/InboxCopies.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <compare>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>
#include <vector>

#include "core/util/DirectoryManager.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/FileDescriptor.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/SystemError.h"

namespace quorlane {

namespace {

namespace fs = std::filesystem;

// A run's record is ".inbox-copies-" and six random characters; it is made
// under the second name below and takes its own only once it is locked, so a
// start never finds it unheld while its run lives. A start removes what a
// run killed while making one left under either name.
constexpr std::string_view kRecordPrefix = ".inbox-copies-";
constexpr std::string_view kNewRecordPrefix = ".inbox-copies.new-";
constexpr const char* kNewRecord = ".inbox-copies.new-XXXXXX";
constexpr size_t kRandomPart = 6;

// Whether `name` is that of a record, under either name: the prefix and
// mkostemp's six letters or digits. A user's file in a Documents folder of
// their own is never taken for one.
bool isRecordName(std::string_view name) {
  for (std::string_view prefix : {kRecordPrefix, kNewRecordPrefix}) {
    if (name.size() != prefix.size() + kRandomPart || !name.starts_with(prefix)) continue;
    const std::string_view random = name.substr(prefix.size());
    return std::all_of(random.begin(), random.end(), [](char c) {
      return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
  }
  return false;
}
// A record holds one short line a copy; a larger file is no record of ours.
constexpr size_t kMaxRecordBytes = size_t(4) << 20;

// What tells a copy from any other file that later takes its name: the
// inode and the moment it was last changed, to the nanosecond.
struct Identity {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t seconds = 0;
  int64_t nanoseconds = 0;
  auto operator<=>(const Identity&) const = default;
};

std::optional<Identity> identityOf(const fs::path& file) {
  struct stat info {};
  if (::lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return Identity{uint64_t(info.st_dev), uint64_t(info.st_ino), int64_t(info.st_ctim.tv_sec),
                  int64_t(info.st_ctim.tv_nsec)};
}

// A copy still being written: the hidden file the atomic write fills, told
// by the random part of its name, recorded before the file is made (so a
// kill at any moment leaves no hidden file its record misses). Recorded on
// a line of its own, which readers of copies skip.
constexpr const char* kUnfinishedLine = "unfinished %8s";

// What one record names.
struct Recorded {
  std::set<Identity> copies;
  std::set<std::string> unfinished;
  void merge(Recorded& other) {
    copies.merge(other.copies);
    unfinished.merge(other.unfinished);
  }
};

Recorded readRecord(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || text.size() + size_t(n) > kMaxRecordBytes) break;
    text.append(buffer, size_t(n));
  }
  Recorded recorded;
  for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    unsigned long long device = 0, inode = 0;
    long long seconds = 0, nanoseconds = 0;
    char suffix[9] = {};
    const std::string line = text.substr(start, end - start);
    if (std::sscanf(line.c_str(), "%llu %llu %lld %lld", &device, &inode, &seconds, &nanoseconds) == 4) {
      recorded.copies.insert(Identity{device, inode, seconds, nanoseconds});
    } else if (std::sscanf(line.c_str(), kUnfinishedLine, suffix) == 1) {
      recorded.unfinished.insert(suffix);
    }
  }
  return recorded;
}

// Whether `file` in Inbox is the unfinished copy `recorded` names of a run.
bool isUnfinished(const fs::path& file, const std::set<std::string>& recorded) {
  const std::string suffix = AtomicFile::temporarySuffix(file.filename().string());
  struct stat info {};
  if (suffix.empty() || ::lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  return recorded.count(suffix) > 0;
}

// This run's records, one for each Documents folder it copied for, open and
// locked until the process ends; never destroyed, so no lock goes before then.
struct RunRecords {
  std::mutex mutex;
  std::map<fs::path, int> open;
};

RunRecords& runRecords() {
  static auto* records = new RunRecords;
  return *records;
}

// A new record in `folder`, locked; -1 when none can be made.
int makeRecord(const fs::path& folder) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::string made = (folder / kNewRecord).string();
    FileDescriptor fd(::mkostemp(made.data(), O_CLOEXEC));
    if (fd.get() < 0) {
      QLOG_WARN("the copies of this run cannot be recorded: {}", systemError("mkostemp in " + folder.string()));
      return -1;
    }
    const fs::path record = folder / (std::string(kRecordPrefix) + made.substr(made.size() - kRandomPart));
    const bool locked = ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0;
    // A hard link claims the record's name only when no ended run's record has it.
    const bool named = locked && ::link(made.c_str(), record.c_str()) == 0;
    const int failure = errno;
    ::unlink(made.c_str());
    if (named) return fd.release();
    if (!locked || failure != EEXIST) {
      errno = failure;
      QLOG_WARN("the copies of this run cannot be recorded: {}", systemError(record.string()));
      return -1;
    }
  }
  return -1;
}

}  // namespace

std::optional<fs::path> InboxCopies::copy(int source, const std::string& name, const fs::path& inbox,
                                          std::string& error) {
  if (auto problem = Paths::ensureDirectory(inbox)) {
    error = *problem;
    return std::nullopt;
  }
  // Recorded before the hidden file is made: a start of a program on other
  // Documents that shares the Inbox must never take the half-written copy
  // for a killed run's, and a run killed while it writes must leave none
  // that its record misses.
  auto recordUnfinished = [](const fs::path& temporary) {
    const std::string name = temporary.filename().string();
    char line[32];
    const int length = std::snprintf(line, sizeof line, kUnfinishedLine, AtomicFile::temporarySuffix(name).c_str());
    appendToRecord(std::string(line, size_t(length)) + "\n", name);
  };
  auto taken = DirectoryManager::copyUnderAvailableName(source, name, inbox, error, recordUnfinished);
  if (!taken) return std::nullopt;
  auto copy = inbox / *taken;
  record(copy);
  return copy;
}

std::optional<fs::path> InboxCopies::copy(const fs::path& file, const fs::path& inbox, std::string& error) {
  FileDescriptor source(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (source.get() < 0) {
    error = systemError("open " + file.filename().string());
    return std::nullopt;
  }
  return copy(source.get(), file.filename().string(), inbox, error);
}

void InboxCopies::record(const fs::path& copy) {
  auto identity = identityOf(copy);
  if (!identity) return;
  char line[96];
  const int length = std::snprintf(line, sizeof line, "%llu %llu %lld %lld\n", (unsigned long long)identity->device,
                                   (unsigned long long)identity->inode, (long long)identity->seconds,
                                   (long long)identity->nanoseconds);
  appendToRecord(std::string(line, size_t(length)), copy.filename().string());
}

void InboxCopies::appendToRecord(const std::string& line, const std::string& file) {
  auto& records = runRecords();
  std::lock_guard lock(records.mutex);
  const auto documents = Paths::documents();
  auto found = records.open.try_emplace(documents, -1).first;
  if (found->second < 0) found->second = makeRecord(documents);
  if (found->second < 0) return;
  if (::write(found->second, line.data(), line.size()) != ssize_t(line.size())) {
    QLOG_WARN("{} is not recorded as this run's: {}", file, systemError("write"));
  }
}

size_t InboxCopies::removeCopiesOfEndedRuns(const fs::path& documents, const fs::path& inbox) {
  Recorded ended;
  Recorded live;
  // Held, and so locked, until their copies are gone.
  std::vector<std::pair<fs::path, std::unique_ptr<FileDescriptor>>> endedRecords;
  std::error_code error;
  for (fs::directory_iterator it(documents, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    std::error_code ignored;
    if (!isRecordName(name) || !it->is_regular_file(ignored) || it->is_symlink(ignored)) continue;
    auto fd = std::make_unique<FileDescriptor>(::open(it->path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (fd->get() < 0) continue;
    const bool running = ::flock(fd->get(), LOCK_EX | LOCK_NB) != 0;
    auto recorded = readRecord(fd->get());
    (running ? live : ended).merge(recorded);
    if (!running) endedRecords.emplace_back(it->path(), std::move(fd));
  }
  size_t removed = 0;
  const bool anyEnded = !ended.copies.empty() || !ended.unfinished.empty();
  for (fs::directory_iterator it(inbox, error), end; !error && anyEnded && it != end; it.increment(error)) {
    auto identity = identityOf(it->path());
    const bool endedCopy = identity && ended.copies.count(*identity) && !live.copies.count(*identity);
    const bool endedUnfinished =
        isUnfinished(it->path(), ended.unfinished) && !isUnfinished(it->path(), live.unfinished);
    if (!endedCopy && !endedUnfinished) continue;
    std::error_code ignored;
    if (fs::remove(it->path(), ignored)) ++removed;
  }
  for (const auto& [record, fd] : endedRecords) {
    std::error_code ignored;
    fs::remove(record, ignored);
  }
  return removed;
}

}  // namespace quorlane
