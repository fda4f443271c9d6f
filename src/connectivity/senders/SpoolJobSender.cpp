#include "connectivity/senders/SpoolJobSender.h"

#include "core/Globals.h"
#include "connectivity/network/SpoolConnection.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "printing/manager/PrintManager.h"

namespace quorlane {

SpoolJobSender::SpoolJobSender(std::shared_ptr<SpoolConnection> spool) : spool_(std::move(spool)) {}

void SpoolJobSender::startPages(int64_t count) {
  requesting_ = false;
  spool_->restartSpool();
  WiFiJobSender::startPages(count);
}

void SpoolJobSender::performBackgroundPost(const gfx::Image& image) {
  dispatch::main([] {
    if (auto manager = globals().printManager) manager->setStatusText("Processing pages");
  });
  setError(sendRawData(image, spool_));
}

void SpoolJobSender::allPagesDone() {
  spool_->finishSpool();
  if (auto failure = spool_->failure()) {
    QLOG_ERROR("spool failure: {}", *failure);
    setError(spool_->failureTitle());
    finish();
    return;
  }
  if (auto manager = globals().printManager) manager->setStatusText(localized("status.printing"));
  setProgress(0);
  requesting_ = true;
  upload();
}

void SpoolJobSender::requestEnded(const std::optional<std::string>& failure) {
  requesting_ = false;
  if (failure) setError(*failure);
  finish();
}

void SpoolJobSender::interruptTransfer() {
  // While pages convert, the spool stays until the page thread is done; the
  // next page step then ends the job and deletes it. A request ends now.
  if (!requesting_ || jobEnded()) return;
  requesting_ = false;
  setError("Stopped");
  finish();
}

}  // namespace quorlane
