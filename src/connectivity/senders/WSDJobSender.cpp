#include "connectivity/senders/WSDJobSender.h"

#include <mutex>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "printing/model/HXPrinter.h"

namespace quorlane {

std::shared_ptr<WSDJobSender> WSDJobSender::sharedInstance() {
  static std::mutex mutex;
  static std::shared_ptr<WSDJobSender> instance;
  std::lock_guard lock(mutex);
  if (!instance) {
    instance = std::shared_ptr<WSDJobSender>(new WSDJobSender());
    instance->wsdConnection_->setDelegate(instance);
  }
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

void WSDJobSender::upload() { wsdConnection_->connectToAddress(wsdConnection_->currentPrinterAddress()); }

void WSDJobSender::wsdConnectionHasSentDataSuccessfully(WSDConnection&) {
  QLOG_INFO("WSD connection has finished successfully");
  requestEnded(std::nullopt);
}

void WSDJobSender::wsdConnection_hasFailedToSendDataDueToError(WSDConnection&, const std::string& error) {
  QLOG_INFO("WSD connection failed with error: {}", error);
  requestEnded(error);
}

}  // namespace quorlane
