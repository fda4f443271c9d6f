#pragma once
// The sender of printers found by WS-Discovery, spoken to with WS-Print.
// Before the first page the print service is asked for a job; every page of
// every copy is then converted into one spool file that carries the
// SendDocument request, uploaded in one HTTP POST after the last page. A
// printer that gives no job, refuses the upload or answers with a SOAP fault
// fails the job; a job the user stops is cancelled on the printer.

#include <memory>

#include "connectivity/network/WSDConnection.h"
#include "connectivity/senders/SpoolJobSender.h"

namespace quorlane {

class WSDJobSender : public SpoolJobSender {
 public:
  // The one WS-Print sender of the process.
  static std::shared_ptr<WSDJobSender> sharedInstance();

  const std::shared_ptr<WSDConnection>& wsdConnection() const { return wsdConnection_; }

 protected:
  WSDJobSender();
  explicit WSDJobSender(std::shared_ptr<WSDConnection> connection);
  const char* className() const override { return "WSDJobSender"; }
  void openConnection(std::function<void()> opened) override;
  void interruptTransfer() override;

 private:
  std::shared_ptr<WSDConnection> wsdConnection_;
};

}  // namespace quorlane
