#pragma once
// The connection of IPP jobs: the spool file is headed by the Print-Job
// request, and connectToAddress uploads it to the printer's address. A job
// the printer numbered in its answer and that did not end printed is
// cancelled there with Cancel-Job.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "connectivity/network/UploadConnection.h"
#include "platform/foundation/RunLoop.h"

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
  // The job an answer to the request `requestId` names; none for any other
  // answer.
  static std::optional<int32_t> jobIdOf(std::span<const uint8_t> body, int32_t requestId);

  // Main thread, for a Cancel while the upload runs. False while part of the
  // job still waits in the socket: closing the connection drops it then.
  // True once the printer has acknowledged all of it, when only Cancel-Job
  // stops it: the upload runs on to the printer's answer, the job that
  // answer names is cancelled, and the delegate hears how the job really
  // ended: "Stopped" when the printer cancelled or dropped it, success when
  // it had printed it already. A printer that does not answer within the
  // idle limit leaves no job to withdraw: the delegate hears that it took
  // the job and may still print it.
  bool cancelOnceAnswered();
  void close() override;

 protected:
  // The Print-Job request for the current printer.
  std::vector<uint8_t> spoolHead() override;
  void uploadAnswered(const HttpResult& result) override;

 private:
  // Asks the printer to cancel the job `jobId`, then how the job ended;
  // `printed` hears whether it completed all the same. Without `printed`
  // the answers are not waited for, and the question outlives the job.
  void cancelJob(int32_t jobId, std::function<void(bool printed)> printed);

  std::atomic<int32_t> requestId_{0};  // of the spool's request, written on the page thread
  bool cancelling_ = false;  // main thread: a Cancel waits for the upload's answer
  quorlane::Timer answerWait_;  // how long it waits
};

}  // namespace quorlane
