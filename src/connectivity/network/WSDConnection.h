#pragma once
// The connection of WS-Print jobs. createPrintJob asks the printer's print
// service for a job identifier; the spool file then carries the SendDocument
// body (MTOM: the SOAP request part, then the document part), and
// connectToAddress uploads it. A job that ends before the printer took the
// upload, stopped or failed, is withdrawn there with CancelJob.

#include <functional>
#include <memory>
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
  // was done already or the printer took the job's upload; the answer is
  // not waited for.
  void cancelJob();
  // Main thread, for a Cancel while the upload runs. False while part of the
  // document still waits in the socket: closing the connection drops it
  // then. True once the printer has acknowledged all of it, when only
  // CancelJob stops it: the delegate hears "Stopped" once the printer
  // accepted CancelJob, and that the printer took the job and may still
  // print it when it refused it or did not answer.
  bool withdrawWholeJob();
  // Main thread: uploads the finished spool file to `address`.
  void connectToAddress(const std::string& address) override;
  using UploadConnection::connectToAddress;
  // Main thread: ends the job's requests; a job the printer gave and did
  // not take the upload of is cancelled there.
  void close() override;

  std::string jobID() const;

  // The job identifier of a CreatePrintJob answer, or why there is none.
  static std::optional<std::string> jobIdOf(long httpStatus, std::span<const uint8_t> body, std::string* failure);
  // Why an answer to a request means failure: an HTTP status other than 2xx,
  // or a SOAP Fault; none otherwise.
  static std::optional<std::string> refusalOf(long httpStatus, std::span<const uint8_t> body);

 protected:
  std::vector<uint8_t> spoolHead() override;
  std::vector<uint8_t> spoolTail() override;
  void uploadAnswered(const HttpResult& result) override;

 private:
  // The CancelJob request for the job the printer gave.
  HttpRequest cancelRequest() const;

  std::string jobID_;  // guarded by stateMutex_
  std::shared_ptr<HttpTask> withdrawal_;  // main thread: CancelJob of a job the printer has whole
  bool jobOpen_ = false;  // main thread: the printer gave jobID_ and has not taken its upload
};

}  // namespace quorlane
