// Feeds arbitrary bytes to the promotion configuration's reader, as the
// service's reply would arrive.
#include <cstdint>
#include <optional>
#include <string>

#include "app/promo/VNTPromoConfig.h"
#include "platform/foundation/http/HttpRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quorlane::HttpResult result;
  result.response.statusCode = 200;
  result.response.body.assign(data, data + size);
  std::optional<std::string> error;
  quorlane::VNTPromoConfig::parseReply(result, &error);
  return 0;
}
