#pragma once
// The sender of Windows printer shares (printer type 4). The whole job is one
// print job on the share: every page of every copy is converted by the
// printer's driver library and written to it in one piece, and closing the
// print job at the end hands it to the server. The print job is closed at
// every end of the job, also when it fails or is cancelled before a page.

#include <memory>

#include "connectivity/senders/WiFiJobSender.h"

namespace quorlane {

class SmbConnection;

class SmbJobSender : public WiFiJobSender {
 public:
  static constexpr const char* kWrongPrinterType = "Wrong printer type";
  static constexpr const char* kCannotConnect = "Can't connect to the printer via SMB";
  static constexpr const char* kCannotSend = "SMB transport can't send data";

  SmbJobSender();

  const std::shared_ptr<SmbConnection>& smbConnection() const { return smbConnection_; }

 protected:
  const char* className() const override { return "SmbJobSender"; }
  // Opens the print job off the main thread.
  void openConnection(std::function<void()> opened) override;
  void performBackgroundPost(const gfx::Image& image) override;
  // Closes the print job off the main thread, then ends the job.
  void allPagesDone() override;
  // The print job closes when the job ends, between page writes.
  void interruptTransfer() override {}

 private:
  std::shared_ptr<SmbConnection> smbConnection_;
};

}  // namespace quorlane
