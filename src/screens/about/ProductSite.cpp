#include "screens/about/ProductSite.h"

#include "connectivity/online/OnlineServiceEndpoints.h"
#include "platform/foundation/Environment.h"

namespace quorlane {

std::string ProductSite::origin() {
  return OnlineServiceEndpoints::baseUrl(env::text(kOriginVariable, kDefaultOrigin));
}

}  // namespace quorlane
