// Feeds arbitrary text to the Base64 decoder, as service replies and mail
// parts do; whatever decodes must encode and decode back to the same bytes.
#include <cstdint>
#include <cstdlib>

#include "core/util/Base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto bytes = quorlane::Base64::decodeBase64WithString(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!bytes || bytes->empty()) return 0;
  auto text = quorlane::Base64::encodeBase64WithData(*bytes);
  if (!text || quorlane::Base64::decodeBase64WithString(*text) != bytes) std::abort();
  return 0;
}
