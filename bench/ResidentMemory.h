#pragma once
// This process's resident memory as the kernel counts it, for the benchmarks
// that give a peak above where the process stood before.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace quorlane::bench {

// A field of /proc/PID/status in KiB ("VmRSS:", "VmHWM:"), of this process
// when `pid` is 0; 0 when missing.
inline long statusKiB(const char* field, pid_t pid = 0) {
  std::ifstream status(pid ? "/proc/" + std::to_string(pid) + "/status" : std::string("/proc/self/status"));
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
  }
  return 0;
}

// Starts the resident peak (VmHWM) anew from the present size.
inline void resetResidentPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Runs `words` as a whole process to its end, its standard output dropped;
// its wall time and resident peak (KiB). False when it did not start or did
// not end with status 0.
inline bool runMeasured(std::vector<std::string> words, double& seconds, long& peakKiB) {
  std::vector<char*> args;
  for (auto& word : words) args.push_back(word.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const bool spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (!spawned) return false;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return false;
  seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  peakKiB = usage.ru_maxrss;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace quorlane::bench
