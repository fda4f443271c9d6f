#pragma once

#include "core/analytics/VNTAnalyticsService.h"

namespace quorlane {

// Writes every event into the log.
class VNTLoggingAnalyticsService : public VNTAnalyticsService {
 public:
  static std::shared_ptr<VNTLoggingAnalyticsService> sharedInstance();
  using VNTAnalyticsService::logEvent;
  void logEvent(const std::string& name, const std::optional<AnalyticsParameters>& parameters) override;

  // The log rendering of an event's parameters.
  static std::string describe(const AnalyticsParameters& parameters);

 protected:
  std::string className() const override { return "VNTLoggingAnalyticsService"; }
};

}  // namespace quorlane
