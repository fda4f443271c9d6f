#pragma once

#include <memory>

#include "platform/foundation/Logger.h"

namespace quorlane {

// Copies every log line into the crash-report client's log.
class CrashlyticsLogger : public LogSink {
 public:
  static std::shared_ptr<CrashlyticsLogger> sharedInstance();
  void logMessage(const LogMessage& message) override;
};

}  // namespace quorlane
