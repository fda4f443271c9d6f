#pragma once
// The senders whose transports take a job in one piece (IPP, WS-Print): every
// page of every copy is converted into the connection's spool file, and after
// the last page the file goes to the printer in one upload. The job ends with
// the upload's answer; a Cancel during the upload ends it at once.

#include <memory>
#include <optional>
#include <string>

#include "connectivity/senders/WiFiJobSender.h"

namespace quorlane {

class SpoolConnection;

class SpoolJobSender : public WiFiJobSender {
 public:
  void startPages(int64_t count) override;

 protected:
  explicit SpoolJobSender(std::shared_ptr<SpoolConnection> spool);
  // Main thread: starts the upload of the closed spool file.
  virtual void upload() = 0;
  // Main thread, from the connection: how the upload (or another request of
  // the job) ended.
  void requestEnded(const std::optional<std::string>& failure);
  // Main thread: a request to the printer runs; a Cancel ends the job now.
  void setRequesting(bool value) { requesting_ = value; }

  void performBackgroundPost(const gfx::Image& image) override;
  void allPagesDone() override;
  void interruptTransfer() override;

 private:
  std::shared_ptr<SpoolConnection> spool_;
  bool requesting_ = false;  // main thread
};

}  // namespace quorlane
