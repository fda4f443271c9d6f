#pragma once
// Settings read from the environment, so every address a run talks to can be
// moved (tests aim them at loopback peers).

#include <cstdint>

namespace quorlane::env {

// The TCP or UDP port in the variable `name`, or `fallback` when it is unset
// or not a port.
uint16_t port(const char* name, uint16_t fallback);

}  // namespace quorlane::env
