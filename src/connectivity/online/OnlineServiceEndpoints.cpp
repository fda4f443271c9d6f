/*
 * Builds the online service's URLs from a host, the user's stored printing domain and environment
 * overrides, with built-in defaults behind them; each call reads them again.
 */
#include "connectivity/online/OnlineServiceEndpoints.h"

#include <cstdlib>

#include "core/Globals.h"
#include "core/settings/Settings.h"
#include "platform/foundation/Environment.h"

namespace quorlane {

namespace {
constexpr const char* kPrintingDomainKey = "qfbServer";
}  // namespace

std::string OnlineServiceEndpoints::baseUrl(const std::string& host) {
  std::string base = host.starts_with("http://") || host.starts_with("https://") ? host : "http://" + host;
  while (base.ends_with("/")) base.pop_back();
  return base;
}

std::string OnlineServiceEndpoints::serviceUrl() {
  std::string fallback = env::text(kPrintingDomainVariable).value_or(Settings::kDefaultQfbServer);
  std::string domain = fallback;
  if (auto settings = globals().settings) {
    // A domain the user chose wins over every default.
    Value stored = settings->objectForKey(kPrintingDomainKey, Value(fallback));
    // A stored value that is not a string, or is empty, keeps the environment or built-in default.
    if (auto* text = stored.string(); text && !text->empty()) domain = *text;
  }
  return baseUrl(domain) + "/krService.asmx";
}

std::string OnlineServiceEndpoints::accessCodeUrl() {
  return baseUrl(env::text(kAccessCodeHostVariable).value_or(kDefaultAccessCodeHost)) + "/krservice.asmx";
}

std::string OnlineServiceEndpoints::jobPasswordPrefix() {
  return env::text(kJobPasswordPrefixVariable).value_or(kDefaultJobPasswordPrefix);
}

}  // namespace quorlane
