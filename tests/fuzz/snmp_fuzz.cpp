// Feeds arbitrary datagrams to the SNMP decoder, as any host on the network can.
#include <cstdint>
#include <cstdlib>

#include "connectivity/discovery/SnmpMessage.h"
#include "connectivity/discovery/SnmpReader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("QUORLANE_DISCOVERY_QUIET", "1", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quorlane::SnmpBytes bytes(data, data + size);
  auto message = quorlane::SnmpReader::read(bytes);
  if (message) {
    std::string text = message->readable();
    if (auto pdu = message->pdu()) (void)pdu->fields();
    (void)message->encode();
  }
  return 0;
}
