/*
 * Gives the cloud analytics service one shared instance and passes each event, with or without
 * parameters, straight to the platform analytics client, without checking whether startAnalytics
 * ran.
 */
#include "core/analytics/VNTFirebaseAnalyticsService.h"

#include "platform/kits/analytics/AnalyticsClient.h"

namespace quorlane {

std::shared_ptr<VNTFirebaseAnalyticsService> VNTFirebaseAnalyticsService::sharedInstance() {
  static auto instance = std::make_shared<VNTFirebaseAnalyticsService>();
  return instance;
}

void VNTFirebaseAnalyticsService::logEvent(const std::string& name,
                                           const std::optional<AnalyticsParameters>& parameters) {
  kits::AnalyticsClient::shared().logEvent(name, parameters);
}

}  // namespace quorlane
