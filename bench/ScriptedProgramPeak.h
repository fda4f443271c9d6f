#pragma once
// The resident peak of a whole `quorlane --headless --script S` process at
// the moment its script has run, as the whole-program memory benchmarks give
// it: the script ends with `dump` and then holds, and the peak (VmHWM) of
// the quorlane process alone is read once it has held still past the dump.

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ResidentMemory.h"
#include "WholeProgram.h"
#include "core/settings/Settings.h"
#include "support/TempDir.h"

namespace quorlane::bench {

// The resident peak (KiB) of `pid` once it has held still for a second: the
// screen at rest, with what it fetches and draws after it shows done.
inline long settledPeakKiB(pid_t pid) {
  using namespace std::chrono_literals;
  long peak = statusKiB("VmHWM:", pid);
  for (int still = 0, rounds = 0; still < 4 && rounds < 240; ++rounds) {
    std::this_thread::sleep_for(250ms);
    const long now = statusKiB("VmHWM:", pid);
    still = now == peak ? still + 1 : 0;
    peak = now;
  }
  return peak;
}

// The resident peak (KiB) of quorlane running `script`, opening `document`
// if one is named, in the tablet layout when `tablet` is set, at the moment
// the script has run, in the folder `name`
// under `dir`: 0 when it did not get there, with the program's log on
// standard error under `label`. Every run starts with a fresh Documents
// folder, as on a first start.
inline long peakWhenScriptHasRun(const char* label, const std::filesystem::path& dir, const std::string& name,
                                 const std::string& script, const std::string& document = {},
                                 bool tablet = false) {
  using namespace std::chrono_literals;
  const std::filesystem::path folder = dir / name;
  std::filesystem::create_directories(folder);
  ::setenv("QUORLANE_DOCUMENTS", (folder / "Documents").c_str(), 1);
  // The one-time printer wizard offer would cover the screens.
  Settings().setDisplayedWizardPrompt(true);
  // The hold keeps the program standing until the peak is read.
  test::writeFile(folder / "script", script + "dump\nawait \"the benchmark reads the peak here\" 600\n");
  std::vector<std::string> argv = {builtProgram("quorlane").string(), "--headless", "--script",
                                   (folder / "script").string()};
  if (tablet) argv.push_back("--tablet");
  if (!document.empty()) argv.push_back(document);
  WatchedProgram program(argv, {}, folder / "quorlane.log");
  // The dump's first line: the moment has come.
  if (!program.awaitOutput(10min, "Window (")) {
    std::fprintf(stderr, "%s: the run %s did not get through its script:\n%s\n", label, name.c_str(),
                 test::readFile(folder / "quorlane.log").c_str());
    return 0;
  }
  return settledPeakKiB(program.pid());
}

}  // namespace quorlane::bench
