#pragma once
// The connection of jobs to a Windows printer share: the whole job is one
// print job opened on the share through the SMB client library. The driver
// library's bytes of a page collect in memory and printPage() writes them to
// the print job in one piece; closing the print job hands it to the server.
//
// A write and a close never overlap: each holds the connection's lock, so a
// cancel from the main thread closes only between page writes.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "connectivity/network/SocketConnection.h"

namespace quorlane {

class SMBContext;
struct PrintJobHandle;

class SmbConnection : public SocketConnection {
 public:
  SmbConnection();
  ~SmbConnection() override;

  // Opens a context and a print job on the share at the smb path; blocks.
  // False (logged with the library's error number) when either failed.
  void connectToAddress(const std::string& path) override;
  using SocketConnection::connectToAddress;
  // Whether the last connectToAddress opened a print job that is still open.
  bool isOpen() const;

  // Collects bytes of the page; nothing is sent.
  void writeBuffered(std::span<const uint8_t> bytes) override;
  using SocketConnection::writeBuffered;
  bool flush() override { return true; }
  // Writes the collected page to the print job in one write and empties the
  // buffer. An empty page writes nothing and succeeds. A failed write closes
  // the connection and answers false.
  bool printPage();
  // Closes the print job (which submits it) and the context. No effect when
  // nothing is open; answers whether the print job closed cleanly.
  bool closeJob();
  void close() override { closeJob(); }
  std::string failureTitle() const override { return "Can't connect to the printer via SMB"; }

  size_t bufferedSize() const;

 private:
  bool closeLocked();

  mutable std::mutex mutex_;  // guards everything below
  std::vector<uint8_t> smbBuffer_;
  std::shared_ptr<SMBContext> currentCtx_;
  std::unique_ptr<PrintJobHandle> printer_;
};

}  // namespace quorlane
