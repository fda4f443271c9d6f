#pragma once
// This process's resident memory as the kernel counts it, for the benchmarks
// that give a peak above where the process stood before.

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace quorlane::bench {

// A field of /proc/self/status in KiB ("VmRSS:", "VmHWM:"); 0 when missing.
inline long statusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
  }
  return 0;
}

// Starts the resident peak (VmHWM) anew from the present size.
inline void resetResidentPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace quorlane::bench
