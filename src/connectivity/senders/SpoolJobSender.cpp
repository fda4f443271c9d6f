/*
 * Converts each page through the driver library into the upload connection's spool, then finishes
 * the spool and uploads it to the printer's address; the connection's delegate callbacks end the
 * job through requestEnded. requesting_ marks a request in flight, the only time interruptTransfer
 * ends the job itself.
 */
#include "connectivity/senders/SpoolJobSender.h"

#include "platform/foundation/Localization.h"
#include "platform/foundation/Log.h"

namespace quorlane {

SpoolJobSender::SpoolJobSender(std::shared_ptr<UploadConnection> upload) : upload_(std::move(upload)) {}

void SpoolJobSender::startPages(int64_t count) {
  requesting_ = false;
  // Registered before the spool restarts and the base starts the job, so the upload's callbacks
  // reach this sender.
  upload_->setDelegate(std::static_pointer_cast<SpoolJobSender>(shared_from_this()));
  upload_->restartSpool();
  WiFiJobSender::startPages(count);
}

void SpoolJobSender::performBackgroundPost(const gfx::Image& image) {
  postStatusText("Processing pages");
  setError(sendRawData(image, upload_));
}

void SpoolJobSender::allPagesDone() {
  upload_->finishSpool();
  // A spool failure from page conversion ends the job without any upload; the log gets the detail,
  // the user the title.
  if (auto failure = upload_->failure()) {
    QLOG_ERROR("spool failure: {}", *failure);
    setError(upload_->failureTitle());
    finish();
    return;
  }
  if (auto receiver = delegate()) receiver->setStatusText(localized("status.printing"));
  setProgress(0);
  // Set before connecting, so a Cancel from here on ends the job at once through
  // interruptTransfer.
  requesting_ = true;
  upload_->connectToAddress(upload_->currentPrinterAddress());
}

void SpoolJobSender::uploadConnectionHasSentDataSuccessfully(UploadConnection&) {
  QLOG_INFO("{}: the upload has finished successfully", className());
  requestEnded(std::nullopt);
}

void SpoolJobSender::uploadConnection_hasFailedToSendDataDueToError(UploadConnection&, const std::string& error) {
  QLOG_INFO("{}: the upload failed with error: {}", className(), error);
  requestEnded(error);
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
