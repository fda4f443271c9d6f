/*
 * Diverts everything the driver writes into a file at path_ instead of the socket. The first write
 * after construction or restartSpool() reopens the file with "wb", truncating it, and writes
 * spoolHead(); later writes append. finishSpool() appends spoolTail() and closes the file, and
 * close() also deletes it. spoolMutex_ guards the file state, and any error is kept both as
 * spoolFailure_ and as the connection's failure, which stops all further appends.
 */
#include "connectivity/network/SpoolConnection.h"

#include <cerrno>
#include <cstring>

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"

namespace quorlane {

SpoolConnection::SpoolConnection(std::filesystem::path path) : path_(std::move(path)) {}

SpoolConnection::~SpoolConnection() { close(); }

void SpoolConnection::writeBuffered(std::span<const uint8_t> bytes) {
  std::lock_guard lock(spoolMutex_);
  // started_ is set before the checks, so a failed open is not retried on each later write;
  // appendLocked then refuses because file_ is null.
  if (!started_) {
    started_ = true;
    // The previous job's failures are cleared, so they do not stop this job's appends.
    clearFailure();
    spoolFailure_.reset();
    if (file_) std::fclose(file_);
    file_ = nullptr;
    // The folder may have been cleared since the last job.
    if (auto error = Paths::ensureDirectory(path_.parent_path())) {
      failSpoolLocked(*error);
      return;
    }
    file_ = std::fopen(path_.c_str(), "wb");
    if (!file_) {
      failSpoolLocked(std::strerror(errno));
      return;
    }
    auto head = spoolHead();
    // If the head cannot be written, the job's bytes are skipped.
    if (!appendLocked(head)) return;
  }
  appendLocked(bytes);
}

bool SpoolConnection::appendLocked(std::span<const uint8_t> bytes) {
  // Any recorded failure, including one from the socket, stops appends.
  if (!file_ || failure()) return false;
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    failSpoolLocked(std::strerror(errno));
    return false;
  }
  return true;
}

void SpoolConnection::failSpoolLocked(const std::string& reason) {
  spoolFailure_ = spoolFailureText(path_, reason);
  recordFailure(*spoolFailure_);
}

std::optional<std::string> SpoolConnection::spoolFailure() const {
  std::lock_guard lock(spoolMutex_);
  return spoolFailure_;
}

std::string SpoolConnection::failureTitle() const {
  return spoolFailure().value_or(kSpoolFailureTitle);
}

bool SpoolConnection::flush() {
  std::lock_guard lock(spoolMutex_);
  // fflush only hands stdio's buffer to the OS, and any failure recorded earlier also makes this
  // return false.
  if (file_ && std::fflush(file_) != 0) failSpoolLocked(std::strerror(errno));
  return !failure();
}

void SpoolConnection::restartSpool() {
  std::lock_guard lock(spoolMutex_);
  started_ = false;
}

bool SpoolConnection::spoolStarted() const {
  std::lock_guard lock(spoolMutex_);
  return started_;
}

void SpoolConnection::finishSpool() {
  {
    std::lock_guard lock(spoolMutex_);
    // The tail is appended only when a job has started; otherwise the file is just closed.
    if (started_) appendLocked(spoolTail());
  }
  closeSpool();
}

void SpoolConnection::closeSpool() {
  std::lock_guard lock(spoolMutex_);
  if (!file_) return;
  // Data still in the stream buffer reaches the file only here.
  if (std::fclose(file_) != 0) failSpoolLocked(std::strerror(errno));
  file_ = nullptr;
}

uint64_t SpoolConnection::spoolSize() const {
  std::error_code ec;
  auto size = std::filesystem::file_size(path_, ec);
  // A missing or unreadable file counts as 0 bytes.
  return ec ? 0 : size;
}

void SpoolConnection::close() {
  SocketConnection::close();
  closeSpool();
  std::error_code ec;
  // The error code makes the removal of an absent file a silent no-op.
  std::filesystem::remove(path_, ec);
}

}  // namespace quorlane
