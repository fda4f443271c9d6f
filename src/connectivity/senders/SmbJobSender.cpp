#include "connectivity/senders/SmbJobSender.h"

#include "connectivity/network/SmbConnection.h"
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
  auto self = std::static_pointer_cast<SmbJobSender>(shared_from_this());
  dispatch::global([self, path = printerAddress(), opened = std::move(opened)]() mutable {
    self->smbConnection_->connectToAddress(path);
    bool failed = !self->smbConnection_->isOpen();
    dispatch::main([self, failed, opened = std::move(opened)] {
      // A spool file that cannot be made in Temp is no fault of the printer's.
      if (failed && !self->stopRequested()) {
        self->setError(self->smbConnection_->spoolFailure().value_or(kCannotConnect));
      }
      opened();
    });
  });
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
  auto self = std::static_pointer_cast<SmbJobSender>(shared_from_this());
  submitting_ = true;
  dispatch::global([self] {
    const auto submitted = self->smbConnection_->submit();
    dispatch::main([self, submitted] {
      self->submitting_ = false;
      if (self->jobEnded()) return;  // stopped meanwhile
      if (submitted == SmbConnection::Submission::kNotOpened) self->setError(kCannotConnect);
      if (submitted == SmbConnection::Submission::kNotSent) self->setError(kCannotSend);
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
