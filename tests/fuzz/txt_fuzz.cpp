// Feeds arbitrary TXT record data, as any host advertising a service can.
#include <cstdint>
#include <vector>

#include "connectivity/discovery/NetServices.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)quorlane::NetServices::parseTxtRecordData(std::vector<uint8_t>(data, data + size));
  return 0;
}
