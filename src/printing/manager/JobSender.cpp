/*
 * Stores the job's printer and delegate, then passes control to the subclass through startPages;
 * the helpers reach the delegate without keeping it alive.
 */
#include "printing/manager/JobSender.h"

#include <algorithm>

#include "platform/foundation/RunLoop.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXProfile.h"

namespace quorlane {

void JobSender::startJob(int64_t count, std::shared_ptr<const HXPrinter> printer,
                         std::weak_ptr<JobSenderDelegate> delegate) {
  // Set before startPages, so the subclass already sees the job's printer and delegate.
  printer_ = std::move(printer);
  delegate_ = std::move(delegate);
  startPages(count);
}

int32_t JobSender::copiesOfPrinter() const {
  auto profile = printer_ ? printer_->profile() : nullptr;
  // A missing printer or profile, or copies of 0 or less, all give one copy.
  return std::max(profile ? profile->copies() : 0, 1);
}

void JobSender::reportEnd(const std::optional<std::string>& error) const {
  auto receiver = delegate();
  if (!receiver) return;
  if (error) {
    receiver->jobSender_FailedWithError(*error);
  } else {
    receiver->jobSender_Finished();
  }
}

void JobSender::postStatusText(std::string text) const {
  // Captures the weak delegate, so a delegate gone by the time this runs on the main thread
  // receives nothing.
  dispatch::main([receiver = delegate_, text = std::move(text)] {
    if (auto delegate = receiver.lock()) delegate->setStatusText(text);
  });
}

}  // namespace quorlane
