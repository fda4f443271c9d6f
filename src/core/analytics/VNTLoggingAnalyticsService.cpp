/*
 * Writes analytics events into the application log as text, adding the parameters when there are
 * any.
 */
#include "core/analytics/VNTLoggingAnalyticsService.h"

#include "platform/foundation/Log.h"

namespace quorlane {

std::shared_ptr<VNTLoggingAnalyticsService> VNTLoggingAnalyticsService::sharedInstance() {
  static auto instance = std::make_shared<VNTLoggingAnalyticsService>();
  return instance;
}

std::string VNTLoggingAnalyticsService::describe(const AnalyticsParameters& parameters) {
  std::string out = "{";
  for (const auto& [key, value] : parameters) {
    // The separator goes in only once the opening brace has content, so {"a","1"},{"b","2"}
    // renders as "{a = 1, b = 2}" in key order, and no parameters give "{}".
    out += (out.size() > 1 ? ", " : "") + key + " = " + value;
  }
  return out + "}";
}

void VNTLoggingAnalyticsService::logEvent(const std::string& name,
                                          const std::optional<AnalyticsParameters>& parameters) {
  if (parameters) {
    QLOG_INFO("Analytics event: {} params: {}", name, describe(*parameters));
  } else {
    QLOG_INFO("Analytics event: {}", name);
  }
}

}  // namespace quorlane
