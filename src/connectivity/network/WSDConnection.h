#pragma once
// The connection of WS-Print jobs. createPrintJob asks the printer's print
// service for a job identifier; the driver library's bytes of every page and
// copy then go into the spool file "print.job" in Temp, behind the head of a
// SendDocument body (MTOM: the SOAP request part, then the document part);
// connectToAddress uploads the file in one HTTP POST and tells the delegate
// how it ended.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "connectivity/network/SpoolConnection.h"

namespace quorlane {

class HttpTask;
class WSDConnection;

class WSDConnectionDelegate {
 public:
  virtual ~WSDConnectionDelegate() = default;
  virtual void wsdConnectionHasSentDataSuccessfully(WSDConnection& connection) = 0;
  virtual void wsdConnection_hasFailedToSendDataDueToError(WSDConnection& connection, const std::string& error) = 0;
};

class WSDConnection : public SpoolConnection {
 public:
  static constexpr const char* kBoundary = "__PRINTSERVICE__";

  WSDConnection();
  ~WSDConnection() override;

  // Main thread: asks for a job; `done` gets none with jobID() set, or why
  // the printer gave no job.
  void createPrintJob(std::function<void(std::optional<std::string> failure)> done);
  // Main thread: uploads the finished spool file to `address`.
  void connectToAddress(const std::string& address) override;
  using SocketConnection::connectToAddress;
  // Cancels a running request (no delegate call follows) and deletes the spool.
  void close() override;

  std::string currentPrinterAddress() const;
  void setCurrentPrinterAddress(std::string address);
  std::string jobID() const;
  bool attributesWereRecorded() const { return spoolStarted(); }
  uint64_t bitmapSize() const { return bitmapSize_; }
  void setDelegate(std::weak_ptr<WSDConnectionDelegate> delegate) { delegate_ = std::move(delegate); }

  // The job identifier of a CreatePrintJob answer, or why there is none.
  static std::optional<std::string> jobIdOf(long httpStatus, std::span<const uint8_t> body, std::string* failure);
  // Why an answer to a request means failure: an HTTP status other than 2xx,
  // or a SOAP Fault; none otherwise.
  static std::optional<std::string> refusalOf(long httpStatus, std::span<const uint8_t> body);

 protected:
  std::vector<uint8_t> spoolHead() override;
  std::vector<uint8_t> spoolTail() override;

 private:
  void uploadEnded(std::optional<std::string> failure);

  mutable std::mutex stateMutex_;  // guards the address and the job identifier
  std::string currentPrinterAddress_;
  std::string jobID_;
  uint64_t bitmapSize_ = 0;
  std::shared_ptr<HttpTask> request_;
  std::weak_ptr<WSDConnectionDelegate> delegate_;
};

}  // namespace quorlane
