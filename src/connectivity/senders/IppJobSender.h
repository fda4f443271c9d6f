#pragma once
// The sender of Wi-Fi printers spoken to by IPP. Every page of every copy is
// converted into one spool file headed by a Print-Job request; after the last
// page the file goes to the printer in one HTTP POST. The job succeeds only
// when the printer answers with an HTTP and an IPP success status.

#include <memory>
#include <string>

#include "connectivity/network/IPPConnection.h"
#include "connectivity/senders/WiFiJobSender.h"

namespace quorlane {

class IppJobSender : public WiFiJobSender, public IPPConnectionDelegate {
 public:
  // The one IPP sender of the process.
  static std::shared_ptr<IppJobSender> sharedInstance();

  void startPages(int64_t count) override;

  void ippConnectionHasSentDataSuccessfully(IPPConnection& connection) override;
  void ippConnection_hasFailedToSendDataDueToError(IPPConnection& connection, const std::string& error) override;

  const std::shared_ptr<IPPConnection>& ippConnection() const { return ippConnection_; }

 protected:
  IppJobSender();
  const char* className() const override { return "IppJobSender"; }
  void openConnection(std::function<void()> opened) override;
  void allPagesDone() override;
  void performBackgroundPost(const gfx::Image& image) override;
  void interruptTransfer() override;

 private:
  std::shared_ptr<IPPConnection> ippConnection_;
  bool uploading_ = false;  // main thread
};

}  // namespace quorlane
