#pragma once
// What the test session's keyring itself holds, read with the desktop's own
// tool rather than through the program's password store.

#include <cstdio>
#include <string>

namespace quorlane::test {

// The secret kept for `service` and `account`; empty when there is none.
inline std::string keyringLookup(const std::string& service, const std::string& account) {
  std::string command = "secret-tool lookup service '" + service + "' account '" + account + "' 2>/dev/null";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

}  // namespace quorlane::test
