#include "connectivity/network/SmbConnection.h"

#include <libsmbclient.h>

#include <cerrno>

#include "connectivity/smb/SMBContext.h"
#include "connectivity/smb/SMBManager.h"
#include "platform/foundation/Log.h"

namespace quorlane {

struct PrintJobHandle {
  SMBCFILE* file = nullptr;
};

SmbConnection::SmbConnection() = default;

SmbConnection::~SmbConnection() { closeJob(); }

void SmbConnection::connectToAddress(const std::string& path) {
  std::lock_guard lock(mutex_);
  closeLocked();
  clearFailure();
  smbBuffer_.clear();
  currentCtx_ = SMBManager::sharedManager().openContext();
  SMBCFILE* file = nullptr;
  int error = EINVAL;
  if (currentCtx_) {
    errno = 0;
    std::lock_guard library(SMBManager::libraryMutex());
    file = smbc_getFunctionOpenPrintJob(currentCtx_->raw())(currentCtx_->raw(), path.c_str());
    // The library leaves stale error numbers behind after calls that
    // succeeded: the handle alone says whether the print job is open.
    error = errno;
  }
  if (!file) {
    QLOG_ERROR("Can't connect to the printer via SMB. Error: {}", error);
    recordFailure("cannot open a print job on " + path + ": error " + std::to_string(error));
    closeLocked();
    return;
  }
  printer_ = std::make_unique<PrintJobHandle>(PrintJobHandle{file});
}

bool SmbConnection::isOpen() const {
  std::lock_guard lock(mutex_);
  return printer_ != nullptr;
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
  if (!printer_) {
    smbBuffer_.clear();
    return false;
  }
  SMBCCTX* context = currentCtx_->raw();
  std::lock_guard library(SMBManager::libraryMutex());
  ssize_t written = smbc_getFunctionWrite(context)(context, printer_->file, smbBuffer_.data(), smbBuffer_.size());
  if (written <= 0 || static_cast<size_t>(written) != smbBuffer_.size()) {
    QLOG_ERROR("SMB transport can't send data");
    recordFailure("the print job took " + std::to_string(written) + " of " + std::to_string(smbBuffer_.size()) +
                  " bytes");
    smbBuffer_.clear();
    closeLocked();
    return false;
  }
  QLOG_INFO("Transfering size: {}", written);
  smbBuffer_.clear();
  return true;
}

bool SmbConnection::closeJob() {
  std::lock_guard lock(mutex_);
  return closeLocked();
}

bool SmbConnection::closeLocked() {
  if (!currentCtx_) return true;
  bool closed = true;
  if (printer_) {
    SMBCCTX* context = currentCtx_->raw();
    int result = [&] {
      std::lock_guard library(SMBManager::libraryMutex());
      return smbc_getFunctionClose(context)(context, printer_->file);
    }();
    QLOG_INFO("Close error: {}", result);
    closed = result == 0;
    printer_.reset();
  }
  SMBManager::sharedManager().closeContext(currentCtx_);
  currentCtx_.reset();
  return closed;
}

}  // namespace quorlane
