#pragma once
// The senders whose transports take a job in one piece (IPP, WS-Print): every
// page of every copy is converted into the connection's spool file, and after
// the last page the file goes to the printer in one upload. The job ends with
// the upload's answer; a Cancel during the upload ends it at once.

#include <memory>
#include <optional>
#include <string>

#include "connectivity/network/UploadConnection.h"
#include "connectivity/senders/WiFiJobSender.h"

namespace quorlane {

class SpoolJobSender : public WiFiJobSender, public UploadConnectionDelegate {
 public:
  void uploadConnectionHasSentDataSuccessfully(UploadConnection& connection) override;
  void uploadConnection_hasFailedToSendDataDueToError(UploadConnection& connection, const std::string& error) override;

 protected:
  explicit SpoolJobSender(std::shared_ptr<UploadConnection> upload);
  void startPages(int64_t count) override;
  // Main thread, from the connection: how the upload (or another request of
  // the job) ended.
  void requestEnded(const std::optional<std::string>& failure);
  // Main thread: a request to the printer runs; a Cancel ends the job now.
  void setRequesting(bool value) { requesting_ = value; }

  void performBackgroundPost(const gfx::Image& image) override;
  void allPagesDone() override;
  void interruptTransfer() override;

 private:
  std::shared_ptr<UploadConnection> upload_;
  bool requesting_ = false;  // main thread
};

}  // namespace quorlane
