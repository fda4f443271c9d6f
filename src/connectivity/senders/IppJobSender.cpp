#include "connectivity/senders/IppJobSender.h"

#include <mutex>

#include "platform/foundation/Localization.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "app/Globals.h"
#include "printing/manager/PrintManager.h"
#include "printing/model/HXPrinter.h"

namespace quorlane {

namespace {

void showStatus(const std::string& text) {
  dispatch::main([text] {
    if (auto manager = globals().printManager) manager->setStatusText(text);
  });
}

}  // namespace

std::shared_ptr<IppJobSender> IppJobSender::sharedInstance() {
  static std::mutex mutex;
  static std::shared_ptr<IppJobSender> instance;
  std::lock_guard lock(mutex);
  if (!instance) {
    instance = std::shared_ptr<IppJobSender>(new IppJobSender());
    instance->ippConnection_->setDelegate(instance);
  }
  return instance;
}

IppJobSender::IppJobSender() : ippConnection_(std::make_shared<IPPConnection>()) {}

void IppJobSender::startPages(int64_t count) {
  uploading_ = false;
  ippConnection_->restartSpool();
  WiFiJobSender::startPages(count);
}

void IppJobSender::openConnection(std::function<void()> opened) {
  if (auto current = printer()) {
    ippConnection_->setCurrentPrinterAddress(current->address().value_or("") + "/" +
                                             current->resourcePath().value_or(""));
  }
  setConnection(ippConnection_);
  dispatch::main(std::move(opened));
}

void IppJobSender::performBackgroundPost(const gfx::Image& image) {
  showStatus("Processing pages");
  setError(sendRawData(image, ippConnection_));
}

void IppJobSender::allPagesDone() {
  ippConnection_->closeSpool();
  if (auto failure = ippConnection_->failure()) {
    QLOG_ERROR("spool failure: {}", *failure);
    setError(ippConnection_->failureTitle());
    finish();
    return;
  }
  if (auto manager = globals().printManager) manager->setStatusText(localized("status.printing"));
  setProgress(0);
  uploading_ = true;
  ippConnection_->connectToAddress(ippConnection_->currentPrinterAddress());
}

void IppJobSender::ippConnectionHasSentDataSuccessfully(IPPConnection&) {
  QLOG_INFO("Ipp connection has finished successfully");
  uploading_ = false;
  finish();
}

void IppJobSender::ippConnection_hasFailedToSendDataDueToError(IPPConnection&, const std::string& error) {
  QLOG_INFO("Ipp connection failed with error: {}", error);
  uploading_ = false;
  setError(error);
  finish();
}

void IppJobSender::interruptTransfer() {
  // While pages convert, the spool stays until the page thread is done; the
  // next page step then ends the job and deletes it. An upload ends now.
  if (!uploading_ || jobEnded()) return;
  uploading_ = false;
  setError("Stopped");
  finish();
}

}  // namespace quorlane
