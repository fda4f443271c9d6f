#pragma once

#include "core/analytics/VNTAnalyticsService.h"

namespace quorlane {

// Forwards every event to the cloud analytics client.
class VNTFirebaseAnalyticsService : public VNTAnalyticsService {
 public:
  static std::shared_ptr<VNTFirebaseAnalyticsService> sharedInstance();
  using VNTAnalyticsService::logEvent;
  void logEvent(const std::string& name, const std::optional<AnalyticsParameters>& parameters) override;

 protected:
  std::string className() const override { return "VNTFirebaseAnalyticsService"; }
};

}  // namespace quorlane
