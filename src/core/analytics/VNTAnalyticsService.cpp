/*
 * Base behaviour for analytics services: a logEvent that only warns, for subclasses to override,
 * and a started check that warns with the subclass's name but leaves refusing the event to the
 * caller.
 */
#include "core/analytics/VNTAnalyticsService.h"

#include "platform/foundation/Log.h"

namespace quorlane {

void VNTAnalyticsService::logEvent(const std::string&, const std::optional<AnalyticsParameters>&) {
  QLOG_WARN("You have to implement this method in subclasses: {}", "-[VNTAnalyticsService logEvent:parameters:]");
}

bool VNTAnalyticsService::assertStartedWithEvent(const std::string& name) const {
  if (!started_) {
    QLOG_WARN("Attempting to use a {} instance before its initialization (call 'startAnalytics'). Event name: {}",
              className(), name);
  }
  return started_;
}

}  // namespace quorlane
