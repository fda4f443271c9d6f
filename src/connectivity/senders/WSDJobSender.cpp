#include "connectivity/senders/WSDJobSender.h"

#include <mutex>

#include "app/Globals.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "printing/manager/PrintManager.h"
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

WSDJobSender::WSDJobSender() : wsdConnection_(std::make_shared<WSDConnection>()) {}

void WSDJobSender::startPages(int64_t count) {
  requesting_ = false;
  wsdConnection_->restartSpool();
  WiFiJobSender::startPages(count);
}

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
  requesting_ = true;
  std::weak_ptr<WSDJobSender> weak = std::static_pointer_cast<WSDJobSender>(shared_from_this());
  wsdConnection_->createPrintJob([weak, opened = std::move(opened)](std::optional<std::string> failure) {
    auto self = weak.lock();
    if (!self) return;
    self->requesting_ = false;
    if (failure && !self->stopRequested()) self->setError(*failure);
    opened();
  });
}

void WSDJobSender::performBackgroundPost(const gfx::Image& image) {
  dispatch::main([] {
    if (auto manager = globals().printManager) manager->setStatusText("Processing pages");
  });
  setError(sendRawData(image, wsdConnection_));
}

void WSDJobSender::allPagesDone() {
  if (auto manager = globals().printManager) manager->setStatusText(localized("status.printing"));
  setProgress(0);
  requesting_ = true;
  wsdConnection_->connectToAddress(wsdConnection_->currentPrinterAddress());
}

void WSDJobSender::wsdConnectionHasSentDataSuccessfully(WSDConnection&) {
  QLOG_INFO("WSD connection has finished successfully");
  requesting_ = false;
  finish();
}

void WSDJobSender::wsdConnection_hasFailedToSendDataDueToError(WSDConnection&, const std::string& error) {
  QLOG_INFO("WSD connection failed with error: {}", error);
  requesting_ = false;
  setError(error);
  finish();
}

void WSDJobSender::interruptTransfer() {
  // Pages still converting end at the next page step; a request ends now.
  if (!requesting_ || jobEnded()) return;
  requesting_ = false;
  setError("Stopped");
  finish();
}

}  // namespace quorlane
