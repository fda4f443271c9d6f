/*
 * Provides what the online senders share. Page requests are guarded by a weak pointer and by the
 * stop and end flags. The job's end is reported at most once through reportEnd.
 */
#include "connectivity/senders/OnlineJobSender.h"

#include "connectivity/online/InetProvider.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/TcpJobEnd.h"

namespace quorlane {

OnlineJobSender::OnlineJobSender(std::shared_ptr<InetProvider> provider) : provider_(std::move(provider)) {}

void OnlineJobSender::stopRequests() {
  if (auto inet = provider()) inet->stop(this);
}

std::string OnlineJobSender::stoppedText() const {
  auto inet = provider();
  // The localized unconfirmed-job text is used only when the provider holds this sender's whole
  // upload.
  return inet && inet->holdsWholeUpload(this) ? localized(kUnconfirmedJob) : std::string("Stopped");
}

void OnlineJobSender::requestPage(std::function<void(const gfx::Image& image)> completion) {
  auto receiver = delegate();
  if (!receiver) return;
  std::weak_ptr<OnlineJobSender> weakSelf = shared_from_this();
  // The page number is taken from currentPage_ when the request is made.
  receiver->jobSender_ImageAsyncForPage(currentPage_, pageCount_, 1, 1,
                                        [weakSelf, completion = std::move(completion)](gfx::Image image) {
                                          auto self = weakSelf.lock();
                                          // Late images are dropped once the sender is gone,
                                          // stopped or ended.
                                          if (!self || self->stopped_ || self->ended_) return;
                                          completion(image);
                                        });
}

void OnlineJobSender::reportFinished() {
  // Because ended_ is set here, any later finish or failure is ignored.
  if (ended_) return;
  ended_ = true;
  reportEnd(std::nullopt);
}

void OnlineJobSender::reportFailure(const std::string& message) {
  if (ended_) return;
  ended_ = true;
  reportEnd(message);
}

}  // namespace quorlane
