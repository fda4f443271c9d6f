#pragma once
// What the connections of the transports that take a job in one piece (IPP,
// WS-Print) share: the driver library's bytes of every page and copy go into
// the spool file "print.job" in Temp, which then goes to the printer's
// address in one HTTP POST. The upload's progress is posted as
// "SETPRINTPROGRESS"; the delegate hears how it ended.

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "connectivity/network/SpoolConnection.h"
#include "platform/foundation/http/HttpRequest.h"

namespace quorlane {

class HttpTask;
struct HttpCallbacks;
class UploadConnection;

class UploadConnectionDelegate {
 public:
  virtual ~UploadConnectionDelegate() = default;
  virtual void uploadConnectionHasSentDataSuccessfully(UploadConnection& connection) = 0;
  virtual void uploadConnection_hasFailedToSendDataDueToError(UploadConnection& connection,
                                                              const std::string& error) = 0;
};

class UploadConnection : public SpoolConnection {
 public:
  ~UploadConnection() override;

  using SocketConnection::connectToAddress;
  // Cancels a running request (no delegate call follows) and deletes the spool.
  void close() override;

  std::string currentPrinterAddress() const;
  void setCurrentPrinterAddress(std::string address);
  bool attributesWereRecorded() const { return spoolStarted(); }
  // Bytes of the last upload's spool file.
  uint64_t bitmapSize() const { return bitmapSize_; }
  void setDelegate(std::weak_ptr<UploadConnectionDelegate> delegate) { delegate_ = std::move(delegate); }

 protected:
  UploadConnection();

  // Main thread: runs `request` in place of any request still running.
  void startRequest(HttpRequest request, HttpCallbacks callbacks);
  // Main thread: uploads the spool file with `request`, limited only by its
  // idle limit; uploadAnswered hears how it ended.
  void uploadSpool(HttpRequest request);
  // Main thread: how the upload ended, a response or an error; it ends by
  // telling the delegate through uploadEnded.
  virtual void uploadAnswered(const HttpResult& result) = 0;
  void uploadEnded(const std::optional<std::string>& failure);
  // Main thread: stops the running request, resetting its connection; no
  // answer to it is heard.
  void dropRequest();
  // Main thread: the printer has acknowledged every byte of the running
  // upload. A reset would keep none of it from the printer then, which
  // prints the job unless it is withdrawn there.
  bool uploadAcknowledged() const;

  // Guards the printer's address and what subclasses keep beside it.
  mutable std::mutex stateMutex_;

 private:
  std::string currentPrinterAddress_;
  uint64_t bitmapSize_ = 0;
  std::shared_ptr<HttpTask> request_;
  bool uploading_ = false;  // main thread: request_ is the spool's upload
  std::weak_ptr<UploadConnectionDelegate> delegate_;
};

}  // namespace quorlane
