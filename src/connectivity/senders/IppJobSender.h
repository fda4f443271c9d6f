#pragma once
// The sender of Wi-Fi printers spoken to by IPP. The printer is first asked
// which document formats it takes; one that takes nothing the driver writes
// fails the job before a page is converted. Every page of every copy is
// converted into one spool file headed by a Print-Job request; after the last
// page the file goes to the printer in one HTTP POST. The job succeeds only
// when the printer answers with an HTTP and an IPP success status.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "connectivity/network/IPPConnection.h"
#include "connectivity/senders/SpoolJobSender.h"

namespace quorlane {

class HXPrinter;

class IppJobSender : public SpoolJobSender {
 public:
  // The one IPP sender of the process.
  static std::shared_ptr<IppJobSender> sharedInstance();

  const std::shared_ptr<IPPConnection>& ippConnection() const { return ippConnection_; }

  // Why a printer that takes only `formats` cannot print what the printer's
  // driver writes, in words that name the printer; none when it can.
  static std::optional<std::string> formatRefusal(const HXPrinter& printer, const std::vector<std::string>& formats);

 protected:
  IppJobSender();
  explicit IppJobSender(std::shared_ptr<IPPConnection> connection);
  const char* className() const override { return "IppJobSender"; }
  void openConnection(std::function<void()> opened) override;
  // A stop while the printer is asked for its formats ends the question and
  // the job at once, not when the question times out; one after the printer
  // has taken the whole upload ends the job as the printer does.
  void interruptTransfer() override;

 private:
  std::shared_ptr<IPPConnection> ippConnection_;
  std::function<void()> pendingOpen_;  // main thread: the job's next step after the formats question
};

}  // namespace quorlane
