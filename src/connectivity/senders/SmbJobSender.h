#pragma once
// The sender of Windows printer shares (printer type 4). The whole job is one
// print job on the share: every page of every copy is converted by the
// printer's driver library into a private spool file, and only a job whose
// every page got there is sent to the share. A failed or cancelled job is
// thrown away: the share prints nothing of it. A share that refuses the
// stored login asks the user for another, before the pages are converted
// or once the finished job is refused, and the login that printed the job
// is kept in place of the stored one.

#include <memory>

#include "connectivity/senders/WiFiJobSender.h"

namespace quorlane {

class SmbConnection;

class SmbJobSender : public WiFiJobSender {
 public:
  static constexpr const char* kWrongPrinterType = "Wrong printer type";
  static constexpr const char* kCannotConnect = "Can't connect to the printer via SMB";
  static constexpr const char* kCannotSend = "SMB transport can't send data";
  static constexpr const char* kNotLoggedIn = "Not logged in: the printer share prints only for a user who logs in.";

  SmbJobSender();

  const std::shared_ptr<SmbConnection>& smbConnection() const { return smbConnection_; }

 protected:
  const char* className() const override { return "SmbJobSender"; }
  // Opens the print job off the main thread.
  void openConnection(std::function<void()> opened) override;
  void performBackgroundPost(const gfx::Image& image) override;
  // Sends the spooled job off the main thread, then ends the job.
  void allPagesDone() override;
  // While pages convert, the spool is thrown away when the job ends, between
  // page writes; a job the share is taking ends now, and no more of it goes.
  void interruptTransfer() override;

 private:
  // Page thread or a worker: connects with the connection's login, asking
  // the user for another while the server refuses it.
  void connect(std::string path, std::function<void()> opened);
  void submit();
  // Main thread: asks for a login for the job; `retry` runs with it set on
  // the connection, a Cancel fails the job with `cancelled` run after.
  void askForLogin(std::function<void()> retry, std::function<void()> cancelled);

  std::shared_ptr<SmbConnection> smbConnection_;
  bool submitting_ = false;  // main thread
};

}  // namespace quorlane
