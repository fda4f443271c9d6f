// Start-up of the application as a user meets it: a whole `quorlane` process
// from its start to the first screen being shown, on the phone and on the
// tablet, with a fresh Documents folder. The script's first line prints the
// view tree, so the first byte on its standard output marks the moment the
// first screen stands. Beside it, `quorlane --help` ends right after main()
// begins: what the loader and the static constructors cost before any of our
// code runs. Beside the times, how many shared libraries the process had
// mapped when its first screen stood. One line per case:
//
//   startup phone: first screen 0.212 s (before main 0.118 s), whole run 0.310 s, 73 libraries

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "WholeProgram.h"

namespace quorlane {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path quorlaneBinary() { return bench::builtProgram("quorlane"); }

// A folder of this run's own, removed at the end.
struct RunFolder {
  fs::path path = fs::temp_directory_path() / ("quorlane-bench-startup-" + std::to_string(::getpid()));
  RunFolder() { fs::create_directories(path); }
  ~RunFolder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

struct Launch {
  double firstScreen = 0;  // seconds from the start to the first byte of output
  double whole = 0;        // seconds from the start to the exit
  size_t libraries = 0;    // shared libraries mapped at the first byte
  bool ok = false;
};

// The shared libraries `pid` has mapped now, the loader's own included.
size_t mappedLibraries(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::set<std::string> libraries;
  for (std::string line; std::getline(maps, line);) {
    const auto path = line.find('/');
    if (path != std::string::npos && line.find(".so", path) != std::string::npos) libraries.insert(line.substr(path));
  }
  return libraries.size();
}

// One run of `argv`, timed to its first output and to its end.
Launch launch(const std::vector<std::string>& argv, const fs::path& documents) {
  const auto start = Clock::now();
  bench::WatchedProgram program(argv, {{"QUORLANE_DOCUMENTS", documents.string()}, {"QUORLANE_DISCOVERY_QUIET", "1"}});
  Launch result;
  if (!program.started()) return result;
  const bool wrote = program.awaitOutput(std::chrono::minutes(1));
  if (wrote) {
    result.firstScreen = std::chrono::duration<double>(Clock::now() - start).count();
    result.libraries = mappedLibraries(program.pid());
  }
  const int status = program.finish(std::chrono::minutes(1));
  result.whole = std::chrono::duration<double>(Clock::now() - start).count();
  result.ok = status == 0 && wrote;
  return result;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void BM_StartupToFirstScreen(benchmark::State& state, bool tablet) {
  RunFolder run;
  const fs::path script = run.path / "first-screen.quorlane";
  std::ofstream(script) << "dump\n";
  std::vector<std::string> argv = {quorlaneBinary().string(), "--headless", "--script", script.string()};
  if (tablet) argv.insert(argv.begin() + 2, "--tablet");

  std::vector<double> firstScreens, wholes, beforeMain;
  size_t libraries = 0;
  for (auto _ : state) {
    // Every launch finds a fresh Documents folder, as on a first start.
    const fs::path documents = run.path / ("Documents-" + std::to_string(firstScreens.size()));
    const Launch app = launch(argv, documents);
    const Launch help = launch({quorlaneBinary().string(), "--help"}, documents);
    if (!app.ok || !help.ok) {
      state.SkipWithError("quorlane did not show its first screen");
      return;
    }
    state.SetIterationTime(app.firstScreen);
    firstScreens.push_back(app.firstScreen);
    wholes.push_back(app.whole);
    beforeMain.push_back(help.firstScreen);
    libraries = app.libraries;
  }
  std::fprintf(stderr,
               "startup %s: first screen %.3f s (before main %.3f s), whole run %.3f s, %zu libraries (medians of %zu)\n",
               tablet ? "tablet" : "phone", median(firstScreens), median(beforeMain), median(wholes), libraries,
               firstScreens.size());
  state.counters["first_screen_s"] = median(firstScreens);
  state.counters["before_main_s"] = median(beforeMain);
  state.counters["whole_run_s"] = median(wholes);
  state.counters["libraries"] = double(libraries);
}

BENCHMARK_CAPTURE(BM_StartupToFirstScreen, phone, false)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartupToFirstScreen, tablet, true)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorlane
