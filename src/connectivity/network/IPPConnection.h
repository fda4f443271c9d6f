#pragma once
// The connection of IPP jobs: the driver library's bytes of every page and
// copy go into the spool file "print.job" in Temp, headed by the Print-Job
// request; connectToAddress then uploads the file in one HTTP POST and tells
// the delegate how it ended.

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "connectivity/network/SpoolConnection.h"

namespace quorlane {

class HttpTask;
class IPPConnection;

class IPPConnectionDelegate {
 public:
  virtual ~IPPConnectionDelegate() = default;
  virtual void ippConnectionHasSentDataSuccessfully(IPPConnection& connection) = 0;
  virtual void ippConnection_hasFailedToSendDataDueToError(IPPConnection& connection, const std::string& error) = 0;
};

class IPPConnection : public SpoolConnection {
 public:
  IPPConnection();
  ~IPPConnection() override;

  // Main thread: uploads the spool file to "http://" + address, where the
  // address is host, port, slash and resource path.
  void connectToAddress(const std::string& address) override;
  using SocketConnection::connectToAddress;
  // Cancels a running upload (no delegate call follows) and deletes the spool.
  void close() override;

  std::string currentPrinterAddress() const;
  void setCurrentPrinterAddress(std::string address);
  bool attributesWereRecorded() const { return spoolStarted(); }
  void setBitmapSize();
  uint64_t bitmapSize() const { return bitmapSize_; }
  void setDelegate(std::weak_ptr<IPPConnectionDelegate> delegate) { delegate_ = std::move(delegate); }

  // Why an answer to the request `requestId` means failure; none for an
  // accepted job.
  static std::optional<std::string> refusalOf(long httpStatus, std::span<const uint8_t> body, int32_t requestId);

 protected:
  // The Print-Job request for the current printer.
  std::vector<uint8_t> spoolHead() override;

 private:
  void uploadEnded(std::optional<std::string> failure);

  mutable std::mutex addressMutex_;
  std::string currentPrinterAddress_;
  uint64_t bitmapSize_ = 0;
  std::atomic<int32_t> requestId_{0};  // of the spool's request, written on the page thread
  std::shared_ptr<HttpTask> upload_;
  std::weak_ptr<IPPConnectionDelegate> delegate_;
};

}  // namespace quorlane
