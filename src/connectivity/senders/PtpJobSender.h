#pragma once
// The sender of printers shared by a desktop print client on the local
// network: it opens a job on the client and posts every page as a JPEG. The
// client's address is taken from the printer when the job starts, so a
// selection change during the job cannot redirect its pages. The client
// hears of the job's end only by the absence of further pages.

#include <memory>
#include <optional>
#include <string>

#include "connectivity/senders/OnlineJobSender.h"

namespace quorlane {

class HXPrinterList;

class PtpJobSender : public OnlineJobSender {
 public:
  // The job goes to the printer selected in `printers` when it starts.
  PtpJobSender(std::shared_ptr<InetProvider> provider, std::shared_ptr<HXPrinterList> printers);

  void stop() override;

  void inetProvider_PtpNewJobFinished(const std::string& jobId) override;
  void inetProvider_PostImageFinished() override;

  const std::optional<std::string>& jobId() const { return jobId_; }

 protected:
  void startPages(int64_t count) override;

 private:
  void postNextPage();

  std::shared_ptr<HXPrinterList> printers_;
  std::optional<std::string> jobId_;
  std::string address_;
};

}  // namespace quorlane
