#pragma once
// Whether the test runs inside scripts/netns-run.sh: daemons that announce
// themselves on the network start only there.

#include <cstdlib>
#include <string>

namespace quorlane::test {

inline bool insidePrivateNamespace() {
  const char* flag = std::getenv("QUORLANE_IN_NETNS");
  return flag && std::string(flag) == "1";
}

}  // namespace quorlane::test
