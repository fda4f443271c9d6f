// Feeds arbitrary text to the WS-Discovery readers: a ProbeMatch as any host
// may multicast it, and a device's metadata reply.
#include <cstdint>
#include <string>

#include "connectivity/discovery/WSDDiscovery.h"
#include "printing/model/HXPrinter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  quorlane::WSDDiscovery::parseProbeMatch(text);
  quorlane::WSDDiscovery::parseMetadata(text, "127.0.0.1:3702");
  return 0;
}
