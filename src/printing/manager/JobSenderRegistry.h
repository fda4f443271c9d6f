#pragma once
// The one place that maps a kind of sender to the factory that makes it.
// Start-up registers every sender this build can deliver with, as it
// registers the driver libraries; the print manager makes the sender of each
// job here. Main thread only.

#include <functional>
#include <memory>

#include "printing/manager/JobSender.h"

namespace quorlane {

class JobSenderRegistry {
 public:
  using Factory = std::function<std::shared_ptr<JobSender>()>;

  // Makes `kind`'s senders with `factory` from now on.
  static void registerSender(JobSenderKind kind, Factory factory);
  // The sender of `kind`; none for a kind nothing was registered for.
  static std::shared_ptr<JobSender> makeSender(JobSenderKind kind);
};

}  // namespace quorlane
