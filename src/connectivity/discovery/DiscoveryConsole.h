#pragma once
// Diagnostic lines of the discovery protocols. They go to the console, not to
// the levelled logger: any host on the network can cause them, and they matter
// only while debugging. QUORLANE_DISCOVERY_QUIET=1 silences them.

#include <fmt/format.h>

#include <cstdio>
#include <string>

#include "platform/foundation/Environment.h"

namespace quorlane {

class DiscoveryConsole {
 public:
  template <class... Args>
  static void write(fmt::format_string<Args...> format, Args&&... args) {
    if (!enabled()) return;
    std::fputs((fmt::format(format, std::forward<Args>(args)...) + "\n").c_str(), stderr);
  }

 private:
  static bool enabled() {
    static const bool on = env::text("QUORLANE_DISCOVERY_QUIET") != "1";
    return on;
  }
};

}  // namespace quorlane
