#include "platform/kits/analytics/AnalyticsClient.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/Paths.h"
#include "platform/foundation/Value.h"

namespace quorlane::kits {

AnalyticsClient& AnalyticsClient::shared() {
  static auto* client = new AnalyticsClient();
  return *client;
}

void AnalyticsClient::start() {
  std::lock_guard lock(mutex_);
  file_ = std::make_shared<JsonLinesFile>(Paths::documents() / "analytics.log");
}

bool AnalyticsClient::started() const {
  std::lock_guard lock(mutex_);
  return file_ != nullptr;
}

void AnalyticsClient::logEvent(const std::string& name,
                               const std::optional<std::map<std::string, std::string>>& parameters) {
  std::shared_ptr<JsonLinesFile> file;
  {
    std::lock_guard lock(mutex_);
    file = file_;
  }
  if (!file) return;
  nlohmann::json line{{"time", Date::now().unixTime()}, {"event", name}};
  if (parameters) line["parameters"] = *parameters;
  file->append(line);
}

}  // namespace quorlane::kits
