#pragma once
// The connection of IPP jobs: the spool file is headed by the Print-Job
// request, and connectToAddress uploads it to the printer's address.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "connectivity/network/UploadConnection.h"

namespace quorlane {

class IPPConnection : public UploadConnection {
 public:
  // Main thread: uploads the spool file to "http://" + address, where the
  // address is host, port, slash and resource path.
  void connectToAddress(const std::string& address) override;
  using UploadConnection::connectToAddress;

  // Main thread: asks the printer at `address` (as for connectToAddress)
  // which document formats it takes: none when it gave no usable answer.
  // An answer larger than a job's answer may be is not read, and `failure`
  // says so.
  using Formats = std::optional<std::vector<std::string>>;
  void askDocumentFormats(const std::string& address,
                          std::function<void(Formats formats, std::optional<std::string> failure)> done);
  // The "document-format-supported" values of a Get-Printer-Attributes
  // answer to `requestId`; none for any other answer.
  static Formats formatsOf(long httpStatus, std::span<const uint8_t> body, int32_t requestId);

  // Why an answer to the request `requestId` means failure; none for an
  // accepted job.
  static std::optional<std::string> refusalOf(long httpStatus, std::span<const uint8_t> body, int32_t requestId);

 protected:
  // The Print-Job request for the current printer.
  std::vector<uint8_t> spoolHead() override;

 private:
  std::atomic<int32_t> requestId_{0};  // of the spool's request, written on the page thread
};

}  // namespace quorlane
