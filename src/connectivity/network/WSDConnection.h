#pragma once
// The connection of WS-Print jobs. createPrintJob asks the printer's print
// service for a job identifier; the spool file then carries the SendDocument
// body (MTOM: the SOAP request part, then the document part), and
// connectToAddress uploads it. A job stopped before the printer answered
// the upload is withdrawn there with CancelJob.

#include <functional>
#include <optional>
#include <span>
#include <string>

#include "connectivity/network/UploadConnection.h"

namespace quorlane {

class WSDConnection : public UploadConnection {
 public:
  static constexpr const char* kBoundary = "__PRINTSERVICE__";

  // Main thread: asks for a job; `done` gets none with jobID() set, or why
  // the printer gave no job.
  void createPrintJob(std::function<void(std::optional<std::string> failure)> done);
  // Main thread: asks the printer to cancel the job it gave, unless that
  // was done already; the answer is not waited for. For a job the user
  // stopped before the upload was answered.
  void cancelJob();
  // Main thread: uploads the finished spool file to `address`.
  void connectToAddress(const std::string& address) override;
  using UploadConnection::connectToAddress;

  std::string jobID() const;

  // The job identifier of a CreatePrintJob answer, or why there is none.
  static std::optional<std::string> jobIdOf(long httpStatus, std::span<const uint8_t> body, std::string* failure);
  // Why an answer to a request means failure: an HTTP status other than 2xx,
  // or a SOAP Fault; none otherwise.
  static std::optional<std::string> refusalOf(long httpStatus, std::span<const uint8_t> body);

 protected:
  std::vector<uint8_t> spoolHead() override;
  std::vector<uint8_t> spoolTail() override;

 private:
  std::string jobID_;  // guarded by stateMutex_
  bool jobOpen_ = false;  // main thread: the printer gave jobID_ for the current job
};

}  // namespace quorlane
