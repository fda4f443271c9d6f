#include "connectivity/senders/WSDJobSender.h"

#include "platform/foundation/RunLoop.h"
#include "printing/model/HXPrinter.h"

namespace quorlane {

std::shared_ptr<WSDJobSender> WSDJobSender::sharedInstance() {
  static const std::shared_ptr<WSDJobSender> instance(new WSDJobSender());
  return instance;
}

WSDJobSender::WSDJobSender() : WSDJobSender(std::make_shared<WSDConnection>()) {}

WSDJobSender::WSDJobSender(std::shared_ptr<WSDConnection> connection)
    : SpoolJobSender(connection), wsdConnection_(std::move(connection)) {}

void WSDJobSender::openConnection(std::function<void()> opened) {
  setConnection(wsdConnection_);
  const std::string address = printer() ? printer()->address().value_or("") : "";
  wsdConnection_->setCurrentPrinterAddress(address);
  if (error()) {
    dispatch::main(std::move(opened));
    return;
  }
  if (address.empty()) {
    // Its metadata named no print service: there is nothing to post to.
    setError("The printer offers no print service");
    dispatch::main(std::move(opened));
    return;
  }
  // The job is asked for before any page is rendered, so a printer that
  // gives none fails the job at once.
  setRequesting(true);
  std::weak_ptr<WSDJobSender> weak = std::static_pointer_cast<WSDJobSender>(shared_from_this());
  wsdConnection_->createPrintJob([weak, opened = std::move(opened)](std::optional<std::string> failure) {
    auto self = weak.lock();
    if (!self) return;
    self->setRequesting(false);
    if (failure && !self->stopRequested()) self->setError(*failure);
    opened();
  });
}

void WSDJobSender::interruptTransfer() {
  // A printer that has the whole document prints it whatever becomes of the
  // connection: the job ends as the printer answers CancelJob.
  if (!jobEnded() && wsdConnection_->withdrawWholeJob()) return;
  // The printer holds the job from before its first page was made: it would
  // wait for the document, or print the part of it that came.
  if (!jobEnded()) wsdConnection_->cancelJob();
  SpoolJobSender::interruptTransfer();
}

}  // namespace quorlane
