#pragma once

#include <map>
#include <optional>
#include <string>

namespace quorlane {

using AnalyticsParameters = std::map<std::string, std::string>;

// What the analytics facade and each of its services answer.
class VNTAnalyticsServiceProtocol {
 public:
  virtual ~VNTAnalyticsServiceProtocol() = default;
  virtual void startAnalytics() = 0;
  virtual void logEvent(const std::string& name) = 0;
  virtual void logEvent(const std::string& name, const std::optional<AnalyticsParameters>& parameters) = 0;
};

}  // namespace quorlane
