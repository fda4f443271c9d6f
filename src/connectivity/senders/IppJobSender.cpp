#include "connectivity/senders/IppJobSender.h"

#include <mutex>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "printing/model/HXPrinter.h"

namespace quorlane {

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

IppJobSender::IppJobSender() : IppJobSender(std::make_shared<IPPConnection>()) {}

IppJobSender::IppJobSender(std::shared_ptr<IPPConnection> connection)
    : SpoolJobSender(connection), ippConnection_(std::move(connection)) {}

void IppJobSender::openConnection(std::function<void()> opened) {
  if (auto current = printer()) {
    ippConnection_->setCurrentPrinterAddress(current->address().value_or("") + "/" +
                                             current->resourcePath().value_or(""));
  }
  setConnection(ippConnection_);
  dispatch::main(std::move(opened));
}

void IppJobSender::upload() { ippConnection_->connectToAddress(ippConnection_->currentPrinterAddress()); }

void IppJobSender::ippConnectionHasSentDataSuccessfully(IPPConnection&) {
  QLOG_INFO("Ipp connection has finished successfully");
  requestEnded(std::nullopt);
}

void IppJobSender::ippConnection_hasFailedToSendDataDueToError(IPPConnection&, const std::string& error) {
  QLOG_INFO("Ipp connection failed with error: {}", error);
  requestEnded(error);
}

}  // namespace quorlane
