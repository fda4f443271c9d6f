#include "screens/about/ProductSite.h"

#include "connectivity/online/OnlineServiceEndpoints.h"
#include "core/Globals.h"
#include "core/settings/Settings.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/Localization.h"

namespace quorlane {

std::string ProductSite::origin() {
  std::string site = env::text(kOriginVariable, kDefaultOrigin);
  if (auto& settings = globals().settings) {
    Value stored = settings->objectForKey(kHostKey, Value(std::string()));
    if (auto* text = stored.string(); text && !text->empty()) site = *text;
  }
  return OnlineServiceEndpoints::baseUrl(site);
}

std::string ProductSite::host() {
  std::string site = origin();
  return site.substr(site.find("://") + 3);
}

std::string ProductSite::textWithHost(const std::string& key) {
  // Only the one placeholder is replaced: the host never reaches a format.
  std::string text = localized(key);
  if (size_t at = text.find("%@"); at != std::string::npos) text.replace(at, 2, host());
  return text;
}

}  // namespace quorlane
