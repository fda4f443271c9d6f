#pragma once
// A connection that keeps what the driver library writes in a spool file
// instead of sending it, for transports that must know a job's length or
// send it in one piece. The first write of a job starts the file anew with
// spoolHead(); a failed write is kept as the connection's failure.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <mutex>

#include "connectivity/network/SocketConnection.h"

namespace quorlane {

class SpoolConnection : public SocketConnection {
 public:
  explicit SpoolConnection(std::filesystem::path path);
  ~SpoolConnection() override;

  // Appends to the spool file, starting it on the first write of a job.
  void writeBuffered(std::span<const uint8_t> bytes) override;
  using SocketConnection::writeBuffered;
  // Nothing is sent: YES unless a write to the spool failed.
  bool flush() override;
  // Closes the socket and the spool file and deletes the file.
  void close() override;
  // Why the spool file could not be written, naming it.
  std::optional<std::string> spoolFailure() const override;
  // The spool failure, else kSpoolFailureTitle.
  std::string failureTitle() const override;

  // The next write starts a fresh spool file.
  void restartSpool();
  // Whether the current job's spool file has been started.
  bool spoolStarted() const;
  // Closes the write handle; the file stays for reading.
  void closeSpool();
  // Ends the job's file with spoolTail() and closes it.
  void finishSpool();
  const std::filesystem::path& spoolPath() const { return path_; }
  // Bytes in the spool file; 0 when it cannot be read.
  uint64_t spoolSize() const;

 protected:
  // Bytes written at the head of every spool file.
  virtual std::vector<uint8_t> spoolHead() { return {}; }
  // Bytes written at the end of every finished spool file.
  virtual std::vector<uint8_t> spoolTail() { return {}; }

 private:
  bool appendLocked(std::span<const uint8_t> bytes);
  // Keeps `reason` as the spool's failure and the connection's.
  void failSpoolLocked(const std::string& reason);

  const std::filesystem::path path_;
  mutable std::mutex spoolMutex_;  // guards the fields below
  FILE* file_ = nullptr;
  bool started_ = false;
  std::optional<std::string> spoolFailure_;
};

}  // namespace quorlane
