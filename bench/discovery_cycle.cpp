// One full scan cycle against avahi-daemon with 50 published printers, inside
// the private network namespace: when the last printer is listed and whether
// the cycle ends on time with all of them.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include "connectivity/discovery/WiFiScanner.h"
#include "core/Globals.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "printing/drivers/Hplip.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXPrinterList.h"

extern char** environ;

namespace {

using namespace quorlane;
using namespace std::chrono_literals;

constexpr int kServices = 50;

pid_t spawn(std::vector<std::string> argv) {
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = 0;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

void BM_ScanCycleWith50Services(benchmark::State& state) {
  const char* inNamespace = std::getenv("QUORLANE_IN_NETNS");
  if (!inNamespace || std::string(inNamespace) != "1") {
    state.SkipWithError("needs scripts/netns-run.sh");
    return;
  }
  char pattern[] = "/tmp/quorlane-bench-XXXXXX";
  std::filesystem::path dir = mkdtemp(pattern);
  setenv("QUORLANE_DOCUMENTS", (dir / "Documents").c_str(), 1);
  setenv("QUORLANE_DISCOVERY_QUIET", "1", 1);
  // The build's resources link points into the source tree, next to scripts/.
  auto scripts = std::filesystem::canonical(Paths::resources()).parent_path() / "scripts" / "peers";
  std::string command = (scripts / "avahi.sh").string() + " " + (dir / "avahi").string();
  std::vector<pid_t> daemons;
  if (FILE* out = popen(command.c_str(), "r")) {
    char line[128] = "";
    if (fgets(line, sizeof line, out)) {
      std::istringstream ids(line);
      for (int pid; ids >> pid;) daemons.push_back(pid);
    }
    pclose(out);
  }
  if (daemons.empty()) {
    state.SkipWithError("avahi-daemon did not start");
    return;
  }
  setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + (dir / "avahi" / "bus").string()).c_str(), 1);
  std::vector<pid_t> publishers;
  for (int i = 0; i < kServices; ++i) {
    publishers.push_back(spawn({"avahi-publish", "-s", "Printer " + std::to_string(i), "_pdl-datastream._tcp",
                                std::to_string(20000 + i), "product=(HP LaserJet " + std::to_string(400 + i) + ")"}));
  }
  std::this_thread::sleep_for(2s);  // the daemon announces them

  ScopedGlobals globals;
  globals.get().printerList = std::make_shared<HXPrinterList>();
  auto hplip = std::make_shared<Hplip>();
  HXDriverLibrary::registerLibrary(HXPrinter::kLibraryHplip, hplip);
  for (auto _ : state) {
    globals.get().printerList->setPrinters({});
    auto scanner = WiFiScanner::create();
    scanner->snmpDiscovery().setBroadcastAddress("127.0.0.1");
    scanner->snmpDiscovery().setPort(9);
    auto start = std::chrono::steady_clock::now();
    double lastListed = -1, ended = -1;
    size_t listedAtEnd = 0;
    auto observer = NotificationCenter::defaultCenter().addObserver("endSearch", scanner.get(), [&](const Notification&) {
      ended = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      listedAtEnd = globals.get().printerList->printers().size();
    });
    scanner->scan();
    RunLoop::main().runUntil([&] {
      if (lastListed < 0 && globals.get().printerList->printers().size() == kServices) {
        lastListed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      }
      return ended >= 0;
    }, 60s);
    state.counters["last_printer_s"] = lastListed;
    state.counters["cycle_s"] = ended;
    state.counters["listed_at_end"] = double(listedAtEnd);
  }
  for (pid_t pid : publishers) {
    if (pid > 0) kill(pid, SIGTERM), waitpid(pid, nullptr, 0);
  }
  for (pid_t pid : daemons) kill(pid, SIGTERM);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ScanCycleWith50Services)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
