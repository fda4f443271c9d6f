// Fuzz target of the IPP response decoder: any bytes a printer sends back
// must decode or be refused, never crash or read past the input.
//
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I src \
//     tests/fuzz/IppResponseFuzz.cpp src/connectivity/ipp/IppResponse.cpp -o ipp-response-fuzz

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
