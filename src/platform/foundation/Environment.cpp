#include "platform/foundation/Environment.h"

#include <cstdlib>

namespace quorlane::env {

uint16_t port(const char* name, uint16_t fallback) {
  const char* text = std::getenv(name);
  if (!text) return fallback;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && value > 0 && value <= 65535 ? uint16_t(value) : fallback;
}

}  // namespace quorlane::env
