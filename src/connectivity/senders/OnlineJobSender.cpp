#include "connectivity/senders/OnlineJobSender.h"

#include "core/Globals.h"
#include "connectivity/online/InetProvider.h"
#include "printing/manager/PrintManager.h"

namespace quorlane {

std::shared_ptr<InetProvider> OnlineJobSender::provider() const { return globals().inetProvider; }

void OnlineJobSender::stopRequests() {
  if (auto inet = provider()) inet->stop(this);
}

void OnlineJobSender::requestPage(std::function<void(const gfx::Image& image)> completion) {
  auto manager = globals().printManager;
  if (!manager) return;
  std::weak_ptr<OnlineJobSender> weakSelf = shared_from_this();
  manager->jobSender_ImageAsyncForPage(currentPage_, pageCount_, 1, 1,
                                       [weakSelf, completion = std::move(completion)](gfx::Image image) {
                                         auto self = weakSelf.lock();
                                         if (!self || self->stopped_ || self->ended_) return;
                                         completion(image);
                                       });
}

void OnlineJobSender::reportFinished() {
  if (ended_) return;
  ended_ = true;
  if (auto manager = globals().printManager) manager->jobSender_Finished();
}

void OnlineJobSender::reportFailure(const std::string& message) {
  if (ended_) return;
  ended_ = true;
  if (auto manager = globals().printManager) manager->jobSender_FailedWithError(message);
}

}  // namespace quorlane
