#pragma once
// Settings read from the environment, so every address a run talks to can be
// moved (tests aim them at loopback peers). The one place the program reads
// its environment: a variable that is set but empty counts as unset.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace quorlane::env {

// The value of the variable `name`, or none when it is unset or empty.
std::optional<std::string> text(const char* name);
// The value of the variable `name`, or `fallback` when it is unset or empty.
std::string text(const char* name, std::string fallback);

// The TCP or UDP port in the variable `name`, or `fallback` when it is unset
// or not a port.
uint16_t port(const char* name, uint16_t fallback);

// The time in seconds (a decimal number, at most a day) in the variable
// `name`, or `fallback` when it is unset or not a positive number.
std::chrono::duration<double> seconds(const char* name, std::chrono::duration<double> fallback);

}  // namespace quorlane::env
