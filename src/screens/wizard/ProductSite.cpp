#include "screens/wizard/ProductSite.h"

#include "core/Globals.h"
#include "platform/ui/View.h"
#include "platform/foundation/Localization.h"
#include "core/settings/Settings.h"

namespace quorlane {

namespace {
constexpr const char* kHostKey = "productWebHost";
constexpr const char* kDefaultHost = "www.quorlane.com";
}  // namespace

std::string ProductSite::host() {
  auto& settings = globals().settings;
  if (!settings) return kDefaultHost;
  auto value = settings->objectForKey(kHostKey, Value(std::string(kDefaultHost)));
  auto text = value.string();
  return text && !text->empty() ? *text : kDefaultHost;
}

std::string ProductSite::url(const std::string& pathAndQuery) { return "http://" + host() + pathAndQuery; }

std::string ProductSite::textWithHost(const std::string& key) {
  // Only the one placeholder is replaced: the host never reaches a format.
  std::string text = localized(key);
  if (size_t at = text.find("%@"); at != std::string::npos) text.replace(at, 2, host());
  return text;
}

}  // namespace quorlane
