// Feeds arbitrary datagrams to the BJNP packet reader and the identity
// parser, as any host on the network may send them; a packet that reads must
// write back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "connectivity/discovery/BJNPDiscovery.h"
#include "connectivity/network/BJNPCommand.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  auto command = quorlane::BJNPCommand::newCommandFromData(bytes);
  quorlane::BJNPDiscovery::parseIdentity(std::vector<uint8_t>(data, data + size));
  if (!command) return 0;
  auto packet = command->toPacket();
  if (packet.size() > size || !std::equal(packet.begin(), packet.end(), data)) std::abort();
  quorlane::BJNPDiscovery::parseIdentity(command->data().value_or(std::vector<uint8_t>{}));
  return 0;
}
