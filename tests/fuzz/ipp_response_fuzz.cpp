// Fuzz target of the IPP response decoder: any bytes a printer sends back
// must decode or be refused, never crash or read past the input. `make fuzz`
// builds and runs it with the other targets.

#include <cstddef>
#include <cstdint>
#include <span>

#include "connectivity/ipp/IppResponse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  if (auto response = quorlane::IppResponse::parse(bytes)) {
    (void)response->statusMessage();
    for (auto& attribute : response->attributes()) {
      if (attribute.values.empty()) __builtin_trap();
    }
  }
  return 0;
}
