#pragma once
// A stand-in for the print service's submission command: a script that
// records the arguments and a copy of the document of every call, and
// refuses the document while failing() is set.

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/PrintService.h"
#include "support/TempDir.h"

namespace quorlane::test {

class FakePrintCommand {
 public:
  FakePrintCommand()
      : script_(dir_ / "print-command"),
        env_(ui::PrintService::kCommandVariable, script_.string()) {
    writeFile(script_, "#!/bin/sh\n"
                       "dir='" + dir_.path().string() + "'\n"
                       "n=$(cat \"$dir/count\" 2>/dev/null || echo 0); n=$((n + 1))\n"
                       "for a in \"$0\" \"$@\"; do printf '%s\\n' \"$a\"; done > \"$dir/call-$n.args\"\n"
                       "for last in \"$@\"; do :; done\n"
                       "cp \"$last\" \"$dir/call-$n.pdf\"\n"
                       // Counted last, so a counted call has left all it records.
                       "echo $n > \"$dir/count\"\n"
                       "if [ -e \"$dir/fail\" ]; then echo 'printer on fire' >&2; exit 3; fi\n"
                       "echo \"request id is fake-$n\"\n");
    ::chmod(script_.c_str(), 0755);
  }

  const std::filesystem::path& script() const { return script_; }
  void setFailing(bool failing) {
    if (failing) {
      writeFile(dir_ / "fail", "");
    } else {
      std::filesystem::remove(dir_ / "fail");
    }
  }

  int calls() const {
    auto text = readFile(dir_ / "count");
    return text.empty() ? 0 : std::stoi(text);
  }
  // The arguments of call `n` (1-based), command first.
  std::vector<std::string> arguments(int n) const {
    std::vector<std::string> lines;
    std::istringstream in(readFile(dir_ / ("call-" + std::to_string(n) + ".args")));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  std::filesystem::path document(int n) const { return dir_ / ("call-" + std::to_string(n) + ".pdf"); }

 private:
  TempDir dir_{"fake-print"};
  std::filesystem::path script_;
  ScopedEnv env_;
};

// Runs the main loop until `done` or 10 s of real time: the print command
// runs as a real process.
inline bool waitFor(const std::function<bool()>& done) {
  auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    RunLoop::main().runPending();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace quorlane::test
