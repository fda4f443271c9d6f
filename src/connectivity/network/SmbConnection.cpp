#include "connectivity/network/SmbConnection.h"

#include <fcntl.h>
#include <libsmbclient.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "connectivity/discovery/SMBDirectoryReader.h"
#include "connectivity/smb/SMBContext.h"
#include "connectivity/smb/SMBManager.h"
#include "connectivity/smb/SMBPath.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"

namespace quorlane {

namespace {

// Written to the print job in pieces of this size: a Cancel takes effect
// between pieces, so at most one goes after it.
constexpr size_t kChunk = size_t(32) << 10;

// Whether the server at `path`'s parent lists its last part as a printer
// share, with the context's login; the error number otherwise. Frees the
// context.
int checkShare(const std::string& path, const std::shared_ptr<SMBContext>& context) {
  auto& manager = SMBManager::sharedManager();
  const auto slash = path.rfind('/');
  if (!context || slash == std::string::npos || slash < std::string_view(SMBPath::kRoot).size()) {
    manager.closeContext(context);
    return EINVAL;
  }
  const std::string server = path.substr(0, slash);
  const std::string share = SMBPath::unescape(path.substr(slash + 1));
  const auto listing = SMBDirectoryReader::library()->list(*context, server);
  manager.closeContext(context);
  if (listing.error != 0) return listing.error;
  const bool listed = std::any_of(listing.entries.begin(), listing.entries.end(), [&](const auto& entry) {
    return entry.type == SMBDirectoryReader::kPrinterShare && entry.name == share;
  });
  return listed ? 0 : ENOENT;
}

}  // namespace

SmbConnection::SmbConnection() = default;

SmbConnection::~SmbConnection() { close(); }

void SmbConnection::connectToAddress(const std::string& path) {
  std::lock_guard lock(mutex_);
  stopping_ = false;
  discardLocked();
  clearFailure();
  spoolFailure_.reset();
  loginRefused_ = false;
  if (int error = checkShare(path, openContextLocked()); error != 0) {
    loginRefused_ = error == EACCES;
    QLOG_ERROR("Can't connect to the printer via SMB. Error: {}", error);
    recordFailure("cannot reach the printer share " + path + ": error " + std::to_string(error));
    return;
  }
  // A file only its owner can read: the job may hold the user's documents.
  // Until the file exists, a failure names its folder: the template is no
  // name the user could look for.
  const std::filesystem::path folder = Paths::temp();
  if (auto problem = Paths::ensureDirectory(folder)) {
    failSpoolLocked(spoolFolderFailureText(folder, *problem));
    return;
  }
  std::string name = (folder / "smb-job-XXXXXX").string();
  const int fd = ::mkstemp(name.data());
  if (fd < 0) {
    failSpoolLocked(spoolFolderFailureText(folder, std::strerror(errno)));
    return;
  }
  ::fchmod(fd, S_IRUSR | S_IWUSR);
  spool_ = ::fdopen(fd, "w+b");
  if (!spool_) {
    failSpoolLocked(spoolFailureText(name, std::strerror(errno)));
    ::close(fd);
    ::unlink(name.c_str());
    return;
  }
  spoolPath_ = name;
  path_ = path;
}

void SmbConnection::setLogin(std::optional<SMBAuth> login) {
  std::lock_guard lock(mutex_);
  login_ = std::move(login);
}

std::optional<SMBAuth> SmbConnection::login() const {
  std::lock_guard lock(mutex_);
  return login_;
}

bool SmbConnection::loginRefused() const {
  std::lock_guard lock(mutex_);
  return loginRefused_;
}

std::shared_ptr<SMBContext> SmbConnection::openContextLocked() const {
  auto& manager = SMBManager::sharedManager();
  auto context = manager.openContext();
  if (context && login_) manager.setUserData(login_->username(), login_->password(), login_->workgroup(), context);
  return context;
}

bool SmbConnection::isOpen() const {
  std::lock_guard lock(mutex_);
  return spool_ != nullptr;
}

std::optional<std::filesystem::path> SmbConnection::spoolPath() const {
  std::lock_guard lock(mutex_);
  if (!spool_) return std::nullopt;
  return spoolPath_;
}

void SmbConnection::writeBuffered(std::span<const uint8_t> bytes) {
  std::lock_guard lock(mutex_);
  smbBuffer_.insert(smbBuffer_.end(), bytes.begin(), bytes.end());
}

size_t SmbConnection::bufferedSize() const {
  std::lock_guard lock(mutex_);
  return smbBuffer_.size();
}

bool SmbConnection::printPage() {
  std::lock_guard lock(mutex_);
  // A page without bytes has nothing to send; writing zero bytes would read
  // as a failure and lose the pages after it.
  if (smbBuffer_.empty()) return true;
  const bool written = spool_ && std::fwrite(smbBuffer_.data(), 1, smbBuffer_.size(), spool_) == smbBuffer_.size();
  if (!written) {
    if (spool_) failSpoolLocked(spoolFailureText(spoolPath_, std::strerror(errno)));
    smbBuffer_.clear();
    discardLocked();
    return false;
  }
  QLOG_INFO("Spooled size: {}", smbBuffer_.size());
  smbBuffer_.clear();
  return true;
}

SmbConnection::Submission SmbConnection::submit() {
  submitting_ = true;
  struct Done {
    std::atomic<bool>& flag;
    ~Done() { flag = false; }
  } done{submitting_};
  std::lock_guard lock(mutex_);
  if (!spool_ || stopping_) {
    discardLocked();
    return Submission::kNotOpened;
  }
  loginRefused_ = false;
  bool sent = std::fflush(spool_) == 0 && std::fseek(spool_, 0, SEEK_SET) == 0;
  auto& manager = SMBManager::sharedManager();
  auto context = sent ? openContextLocked() : nullptr;
  SMBCFILE* job = nullptr;
  int error = EINVAL;
  if (context) {
    std::lock_guard library(SMBManager::libraryMutex());
    errno = 0;
    job = smbc_getFunctionOpenPrintJob(context->raw())(context->raw(), path_.c_str());
    // The library leaves stale error numbers behind after calls that
    // succeeded: the handle alone says whether the print job is open.
    error = errno;
  }
  if (!job) {
    QLOG_ERROR("Can't connect to the printer via SMB. Error: {}", error);
    recordFailure("cannot open a print job on " + path_ + ": error " + std::to_string(error));
    if (context) manager.closeContext(context);
    // The share prints only for another login: the job waits for it.
    if (context && error == EACCES) {
      loginRefused_ = true;
      return Submission::kLoginRefused;
    }
    discardLocked();
    return Submission::kNotOpened;
  }
  {
    std::vector<uint8_t> chunk(kChunk);
    SMBCCTX* raw = context->raw();
    std::lock_guard library(SMBManager::libraryMutex());
    for (size_t n; sent && !stopping_ && (n = std::fread(chunk.data(), 1, chunk.size(), spool_)) > 0;) {
      const ssize_t written = smbc_getFunctionWrite(raw)(raw, job, chunk.data(), n);
      if (written < 0 || size_t(written) != n) {
        recordFailure("the print job took " + std::to_string(written) + " of " + std::to_string(n) + " bytes");
        sent = false;
      }
    }
    if (std::ferror(spool_) || stopping_) sent = false;
    // Closing hands the job to the server, also a partial one: nothing can
    // take it back once written.
    const int closed = smbc_getFunctionClose(raw)(raw, job);
    QLOG_INFO("Close error: {}", closed);
    sent = sent && closed == 0;
  }
  manager.closeContext(context);
  discardLocked();
  return sent ? Submission::kSent : Submission::kNotSent;
}

void SmbConnection::failSpoolLocked(std::string failure) {
  spoolFailure_ = std::move(failure);
  recordFailure(*spoolFailure_);
}

std::optional<std::string> SmbConnection::spoolFailure() const {
  std::lock_guard lock(mutex_);
  return spoolFailure_;
}

void SmbConnection::close() {
  stopping_ = true;
  // The submission throws the job away itself once its piece is taken.
  if (submitting_) return;
  std::lock_guard lock(mutex_);
  discardLocked();
}

void SmbConnection::discardLocked() {
  smbBuffer_.clear();
  if (!spool_) return;
  std::fclose(spool_);
  spool_ = nullptr;
  std::error_code ignored;
  std::filesystem::remove(spoolPath_, ignored);
  spoolPath_.clear();
  path_.clear();
}

}  // namespace quorlane
