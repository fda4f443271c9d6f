#include "screens/about/ProductSite.h"

#include "connectivity/online/OnlineServiceEndpoints.h"

namespace quorlane {

std::string ProductSite::origin() {
  return OnlineServiceEndpoints::baseUrl(OnlineServiceEndpoints::environment(kOriginVariable).value_or(kDefaultOrigin));
}

}  // namespace quorlane
