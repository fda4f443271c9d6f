#pragma once
// The connection of jobs to a Windows printer share. A print job written to
// a share through the SMB client library is printed when it closes and can't
// be taken back, so the job is first spooled to a private file (owner-only,
// in Temp) and sent only once it is complete: the driver library's bytes of
// a page collect in memory, printPage() appends them to the spool file, and
// submit() opens the print job, writes the file and closes it. A job that
// ends any other way (failed, cancelled) is thrown away by close().
//
// Calls never overlap: each holds the connection's lock, so a cancel from
// the main thread acts between page writes. A submission holds it for as
// long as the share takes the job; close() then only tells it to stop, and
// it stops between pieces of the job. The share prints what it already took:
// the client library can't take a print file back.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "connectivity/network/SocketConnection.h"
#include "connectivity/smb/SMBAuth.h"

namespace quorlane {

class SMBContext;

class SmbConnection : public SocketConnection {
 public:
  SmbConnection();
  ~SmbConnection() override;

  // Starts a job for the share at the smb path; blocks. The server must
  // answer the login and list the share as a printer share, and the spool
  // file must open; otherwise the failure is recorded and nothing is open.
  void connectToAddress(const std::string& path) override;
  using SocketConnection::connectToAddress;
  // Whether a job was started and has been neither submitted nor closed.
  bool isOpen() const;
  // The login the job uses instead of the stored one: what the user typed
  // after the server refused the stored login. None: the stored login.
  void setLogin(std::optional<SMBAuth> login);
  std::optional<SMBAuth> login() const;
  // Whether the last connect or submission failed because the server
  // refused the login for the share.
  bool loginRefused() const;

  // Collects bytes of the page; nothing is sent.
  void writeBuffered(std::span<const uint8_t> bytes) override;
  using SocketConnection::writeBuffered;
  bool flush() override { return true; }
  // Appends the collected page to the spool file and empties the buffer. An
  // empty page writes nothing and succeeds; without a job, or when the
  // write fails, the job is thrown away and the answer is false.
  bool printPage();
  enum class Submission { kSent, kNotOpened, kLoginRefused, kNotSent };
  // Sends the spooled job to the share as one print job and deletes the
  // spool file: sent, refused before a byte went, or cut short (also by
  // close() on another thread). A share that refuses the login keeps the
  // spool file, so the job can be submitted again with another login.
  Submission submit();
  // Throws the job away unsent, or stops a submission in progress. No effect
  // when nothing is open; any thread.
  void close() override;
  std::string failureTitle() const override { return "Can't connect to the printer via SMB"; }
  // Why the job's spool file in Temp could not be made or written, naming it.
  std::optional<std::string> spoolFailure() const override;

  size_t bufferedSize() const;
  // The spool file of the running job; none between jobs.
  std::optional<std::filesystem::path> spoolPath() const;

 private:
  // A context carrying the job's login, or the stored one.
  std::shared_ptr<SMBContext> openContextLocked() const;
  void discardLocked();
  // Keeps `failure` as the spool's failure and the connection's.
  void failSpoolLocked(std::string failure);

  std::atomic<bool> submitting_{false};
  std::atomic<bool> stopping_{false};  // from close(), until the next job starts
  mutable std::mutex mutex_;  // guards everything below
  std::vector<uint8_t> smbBuffer_;
  std::string path_;
  FILE* spool_ = nullptr;
  std::filesystem::path spoolPath_;
  std::optional<std::string> spoolFailure_;
  std::optional<SMBAuth> login_;
  bool loginRefused_ = false;
};

}  // namespace quorlane
