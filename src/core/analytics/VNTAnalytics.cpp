/*
 * Fans usage events out to a list of services in order. The shared instance is built once, by the
 * static initialiser, with the logging service first and the cloud service second, and each call
 * loops over the list in that order. Services added later get events after these two.
 */
#include "core/analytics/VNTAnalytics.h"

#include "core/analytics/VNTFirebaseAnalyticsService.h"
#include "core/analytics/VNTLoggingAnalyticsService.h"

namespace quorlane {

std::shared_ptr<VNTAnalytics> VNTAnalytics::sharedInstance() {
  static auto instance = [] {
    auto analytics = std::make_shared<VNTAnalytics>();
    analytics->addAnalyticsService(VNTLoggingAnalyticsService::sharedInstance());
    analytics->addAnalyticsService(VNTFirebaseAnalyticsService::sharedInstance());
    return analytics;
  }();
  return instance;
}

void VNTAnalytics::addAnalyticsService(std::shared_ptr<VNTAnalyticsServiceProtocol> service) {
  // Null services are dropped here, so the loops never need to check.
  if (service) services_.push_back(std::move(service));
}

void VNTAnalytics::startAnalytics() {
  for (auto& service : services_) service->startAnalytics();
}

void VNTAnalytics::logEvent(const std::string& name) {
  for (auto& service : services_) service->logEvent(name);
}

void VNTAnalytics::logEvent(const std::string& name, const std::optional<AnalyticsParameters>& parameters) {
  for (auto& service : services_) service->logEvent(name, parameters);
}

}  // namespace quorlane
