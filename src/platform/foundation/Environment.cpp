#include "platform/foundation/Environment.h"

#include <cstdlib>

namespace quorlane::env {

std::optional<std::string> text(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  return std::string(value);
}

std::string text(const char* name, std::string fallback) { return text(name).value_or(std::move(fallback)); }

uint16_t port(const char* name, uint16_t fallback) {
  auto value = text(name);
  if (!value) return fallback;
  char* end = nullptr;
  const long number = std::strtol(value->c_str(), &end, 10);
  return end != value->c_str() && *end == '\0' && number > 0 && number <= 65535 ? uint16_t(number) : fallback;
}

std::chrono::duration<double> seconds(const char* name, std::chrono::duration<double> fallback) {
  constexpr double kDay = 86400;
  auto value = text(name);
  if (!value) return fallback;
  char* end = nullptr;
  const double number = std::strtod(value->c_str(), &end);
  return end != value->c_str() && *end == '\0' && number > 0 && number <= kDay ? std::chrono::duration<double>(number)
                                                                                 : fallback;
}

}  // namespace quorlane::env
