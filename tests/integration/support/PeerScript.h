#pragma once
// Runs a peer start-up script that prints the process ids of what it started
// once the peer answers (scripts/peers/avahi.sh, snmpd.sh), and says why when
// it did not: its program is not installed (exit status 127, the tests skip),
// or it failed (the tests fail).

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "integration/support/PrivateNamespace.h"
#include "support/SourceTree.h"
#include "support/TempDir.h"

namespace quorlane::test {

struct PeerScriptStart {
  std::vector<int> pids;  // empty when the peer did not start
  bool notInstalled = false;
  std::string error;
};

// `script` is a file of scripts/peers/, `args` its arguments (no quoting
// needed beyond plain paths); its error output goes to `log`.
inline PeerScriptStart startPeerScript(const std::string& script, const std::vector<std::string>& args,
                                       const std::filesystem::path& log) {
  PeerScriptStart start;
  // Daemons that announce themselves start only where no packet can leave.
  if (!insidePrivateNamespace()) {
    start.error = script + " runs only inside scripts/netns-run.sh";
    return start;
  }
  std::string command = test::sourceDir() + "/scripts/peers/" + script;
  for (auto& arg : args) command += " '" + arg + "'";
  command += " 2>'" + log.string() + "'";
  FILE* out = popen(command.c_str(), "r");
  if (!out) {
    start.error = "cannot run " + script;
    return start;
  }
  char line[256] = "";
  if (fgets(line, sizeof line, out)) {
    std::istringstream ids(line);
    for (int pid; ids >> pid;) start.pids.push_back(pid);
  }
  int status = pclose(out);
  start.notInstalled = WIFEXITED(status) && WEXITSTATUS(status) == 127;
  if (start.pids.empty()) start.error = script + " did not start: " + readFile(log);
  return start;
}

}  // namespace quorlane::test
