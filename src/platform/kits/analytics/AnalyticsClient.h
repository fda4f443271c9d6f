#pragma once
// Stand-in for the cloud analytics client. It never talks to the network: once
// started, each event is appended as a JSON line to Documents/analytics.log.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/JsonLinesFile.h"

namespace quorlane::kits {

class AnalyticsClient {
 public:
  static AnalyticsClient& shared();

  void start();
  bool started() const;
  void logEvent(const std::string& name, const std::optional<std::map<std::string, std::string>>& parameters);

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<JsonLinesFile> file_;
};

}  // namespace quorlane::kits
