#include "connectivity/senders/IppJobSender.h"

#include "platform/foundation/RunLoop.h"
#include "printing/model/HXPrinter.h"

namespace quorlane {

std::shared_ptr<IppJobSender> IppJobSender::sharedInstance() {
  static const std::shared_ptr<IppJobSender> instance(new IppJobSender());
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

}  // namespace quorlane
