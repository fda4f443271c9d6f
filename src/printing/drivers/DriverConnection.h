#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace quorlane {

// Told how far a progress-reporting write has come.
class DriverWriteProgressDelegate {
 public:
  virtual ~DriverWriteProgressDelegate() = default;
  virtual void bytesSended(int64_t sent, int32_t totalSize) = 0;
};

// Where a driver adapter writes printer-language bytes. Socket connections
// serve it; the adapters call it on the page thread while `print` runs.
class DriverConnection {
 public:
  virtual ~DriverConnection() = default;

  // Queues the bytes after everything queued before; no result. A failed
  // write is kept by the connection so the sender can fail the page.
  virtual void writeBuffered(std::span<const uint8_t> bytes) = 0;
  // Sends everything queued; false when that failed.
  virtual bool flush() = 0;
  // Why the job's spool file, where a connection keeps the job before it
  // sends it, could not be written, naming the file: what a failed flush
  // tells the user instead of a printer fault. None for a connection that
  // writes to the printer itself.
  virtual std::optional<std::string> spoolFailure() const { return std::nullopt; }
  // What a spool file's failure says: "Cannot write the print job file
  // PATH: REASON".
  static constexpr const char* kSpoolFailureTitle = "Cannot write the print job file";
  static std::string spoolFailureText(const std::filesystem::path& file, const std::string& reason) {
    return std::string(kSpoolFailureTitle) + " " + file.string() + ": " + reason;
  }
  // The same before the file has a name: "Cannot write the print job file
  // in FOLDER: REASON".
  static std::string spoolFolderFailureText(const std::filesystem::path& folder, const std::string& reason) {
    return std::string(kSpoolFailureTitle) + " in " + folder.string() + ": " + reason;
  }

  // Whether writeBuffered with a progress delegate reports progress.
  virtual bool respondsToWriteBufferedWithProgress() const { return false; }
  // Queues the bytes and reports progress to the delegate; without progress
  // support it is a plain writeBuffered.
  virtual void writeBuffered(std::span<const uint8_t> bytes, std::weak_ptr<DriverWriteProgressDelegate> delegate) {
    (void)delegate;
    writeBuffered(bytes);
  }
};

}  // namespace quorlane
