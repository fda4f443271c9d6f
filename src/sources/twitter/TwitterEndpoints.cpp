#include "sources/twitter/TwitterEndpoints.h"

#include "connectivity/online/OnlineServiceEndpoints.h"
#include "platform/foundation/Environment.h"

namespace quorlane {

namespace {

std::string setting(const char* variable, const char* fallback) {
  return env::text(variable, fallback);
}

}  // namespace

std::string TwitterEndpoints::apiOrigin() {
  std::string origin = setting(kApiOriginVariable, kDefaultApiOrigin);
  while (origin.ends_with("/")) origin.pop_back();
  return origin;
}

std::string TwitterEndpoints::callbackUrl() { return setting(kCallbackVariable, kDefaultCallback); }
std::string TwitterEndpoints::mobileHomeUrl() { return setting(kMobileHomeVariable, kDefaultMobileHome); }
std::string TwitterEndpoints::cookieDomain() { return setting(kCookieDomainVariable, kDefaultCookieDomain); }
std::string TwitterEndpoints::consumerKey() { return setting(kConsumerKeyVariable, ""); }
std::string TwitterEndpoints::consumerSecret() { return setting(kConsumerSecretVariable, ""); }
std::filesystem::path TwitterEndpoints::caFile() { return setting(kCaFileVariable, ""); }

}  // namespace quorlane
