#pragma once

#include <atomic>
#include <memory>

#include "core/analytics/VNTAnalyticsServiceProtocol.h"

namespace quorlane {

// Base of the analytics services: remembers whether it was started.
class VNTAnalyticsService : public VNTAnalyticsServiceProtocol {
 public:
  // The base has no instance of its own.
  static std::shared_ptr<VNTAnalyticsService> sharedInstance() { return nullptr; }

  bool started() const { return started_.load(); }
  void startAnalytics() override { started_ = true; }
  void logEvent(const std::string& name) override { logEvent(name, std::nullopt); }
  void logEvent(const std::string& name, const std::optional<AnalyticsParameters>& parameters) override;

  // Warns when the service is used before startAnalytics; answers started().
  bool assertStartedWithEvent(const std::string& name) const;

 protected:
  virtual std::string className() const { return "VNTAnalyticsService"; }

 private:
  std::atomic<bool> started_{false};
};

}  // namespace quorlane
