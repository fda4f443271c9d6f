#pragma once

#include <memory>
#include <vector>

#include "core/analytics/VNTAnalyticsServiceProtocol.h"

namespace quorlane {

// The one door for usage events: hands each event to every registered
// service, in registration order, on the caller's thread.
class VNTAnalytics : public VNTAnalyticsServiceProtocol {
 public:
  // Created once, with the logging service first and the cloud service second.
  static std::shared_ptr<VNTAnalytics> sharedInstance();

  const std::vector<std::shared_ptr<VNTAnalyticsServiceProtocol>>& analyticsServices() const { return services_; }
  void addAnalyticsService(std::shared_ptr<VNTAnalyticsServiceProtocol> service);

  void startAnalytics() override;
  void logEvent(const std::string& name) override;
  void logEvent(const std::string& name, const std::optional<AnalyticsParameters>& parameters) override;

  // The same on the shared instance.
  static void start() { sharedInstance()->startAnalytics(); }
  static void log(const std::string& name) { sharedInstance()->logEvent(name); }
  static void log(const std::string& name, const std::optional<AnalyticsParameters>& parameters) {
    sharedInstance()->logEvent(name, parameters);
  }

 private:
  std::vector<std::shared_ptr<VNTAnalyticsServiceProtocol>> services_;
};

}  // namespace quorlane
