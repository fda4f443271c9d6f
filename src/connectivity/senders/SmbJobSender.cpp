#include "connectivity/senders/SmbJobSender.h"

#include "connectivity/discovery/SMBDiscover.h"
#include "connectivity/network/SmbConnection.h"
#include "connectivity/smb/SMBManager.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/RunLoop.h"
#include "printing/model/HXPrinter.h"

namespace quorlane {

SmbJobSender::SmbJobSender() : smbConnection_(std::make_shared<SmbConnection>()) {}

void SmbJobSender::openConnection(std::function<void()> opened) {
  // Set now, so that every end of the job closes the print job.
  setConnection(smbConnection_);
  auto current = printer();
  if (current && current->type() != HXPrinter::kTypeSmb) setError(kWrongPrinterType);
  if (!current) {
    dispatch::main(std::move(opened));
    return;
  }
  smbConnection_->setLogin(std::nullopt);
  connect(printerAddress(), std::move(opened));
}

void SmbJobSender::connect(std::string path, std::function<void()> opened) {
  auto self = std::static_pointer_cast<SmbJobSender>(shared_from_this());
  dispatch::global([self, path = std::move(path), opened = std::move(opened)]() mutable {
    self->smbConnection_->connectToAddress(path);
    const bool failed = !self->smbConnection_->isOpen();
    const bool refused = self->smbConnection_->loginRefused();
    dispatch::main([self, path = std::move(path), failed, refused, opened = std::move(opened)]() mutable {
      if (failed && refused && !self->stopRequested()) {
        auto retry = [self, path, opened] { self->connect(path, opened); };
        self->askForLogin(std::move(retry), opened);
        return;
      }
      // A spool file that cannot be made in Temp is no fault of the printer's.
      if (failed && !self->stopRequested()) {
        self->setError(self->smbConnection_->spoolFailure().value_or(kCannotConnect));
      }
      opened();
    });
  });
}

void SmbJobSender::askForLogin(std::function<void()> retry, std::function<void()> cancelled) {
  auto self = std::static_pointer_cast<SmbJobSender>(shared_from_this());
  auto answer = [self, retry, cancelled](const std::string& login, const std::string& password) {
    if (self->jobEnded()) return;
    // A job stopped while the form showed ends where it waited.
    if (self->stopRequested()) {
      cancelled();
      return;
    }
    auto stored = SMBManager::sharedManager().storedCredentials();
    const std::string workgroup = stored && !stored->workgroup().empty() ? stored->workgroup()
                                                                          : SMBDiscover::kDefaultWorkgroup;
    self->smbConnection_->setLogin(SMBAuth(workgroup, login, password));
    retry();
  };
  auto cancel = [self, cancelled] {
    if (self->jobEnded()) return;
    if (!self->stopRequested()) self->setError(kNotLoggedIn);
    cancelled();
  };
  if (!SMBManager::sharedManager().askForLogin(std::move(answer), cancel)) {
    setError(kCannotConnect);
    cancelled();
  }
}

void SmbJobSender::performBackgroundPost(const gfx::Image& image) {
  postStatusText(localized("status.printing"));
  if (auto failure = sendRawData(image, smbConnection_)) {
    setError(failure);
    return;
  }
  // A cancelled page is converted to its end but not spooled.
  if (stopRequested()) return;
  if (!smbConnection_->printPage()) setError(smbConnection_->spoolFailure().value_or(kCannotSend));
}

void SmbJobSender::allPagesDone() {
  submitting_ = true;
  submit();
}

void SmbJobSender::submit() {
  auto self = std::static_pointer_cast<SmbJobSender>(shared_from_this());
  dispatch::global([self] {
    const auto submitted = self->smbConnection_->submit();
    dispatch::main([self, submitted] {
      if (self->jobEnded()) return;  // stopped meanwhile
      // The finished job waits in its spool file for a login the share takes.
      if (submitted == SmbConnection::Submission::kLoginRefused) {
        self->askForLogin([self] { self->submit(); },
                          [self] {
                            self->submitting_ = false;
                            self->finish();
                          });
        return;
      }
      self->submitting_ = false;
      if (submitted == SmbConnection::Submission::kNotOpened) self->setError(kCannotConnect);
      if (submitted == SmbConnection::Submission::kNotSent) self->setError(kCannotSend);
      // The login the user typed printed the job: it replaces the stored one.
      if (auto login = self->smbConnection_->login(); login && submitted == SmbConnection::Submission::kSent) {
        SMBManager::sharedManager().saveUserInfo(login->username(), login->password(), login->workgroup());
      }
      self->finish();
    });
  });
}

void SmbJobSender::interruptTransfer() {
  if (!submitting_ || jobEnded()) return;
  setError("Stopped");
  // Closing the connection stops the submission after the piece in flight.
  finish();
}

}  // namespace quorlane
