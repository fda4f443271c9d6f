#pragma once
// What the ESC/P-R raster kit needs of its host: memory, a pause, the time
// and one lock around its state. The host installs them once per job.

#include <cstddef>
#include <cstdint>

namespace quorlane::escpr {

struct LocalTime {
  uint16_t year = 0;
  uint8_t month = 0;
  uint8_t day = 0;
  uint8_t hour = 0;
  uint8_t minute = 0;
  uint8_t second = 0;
};

struct HostFunctions {
  int32_t version = 1;
  // Device discovery and status callbacks of kit builds that own a device
  // channel; this kit writes through the host's output function and leaves
  // them unused.
  void* findCallback = nullptr;
  void* stateCallback = nullptr;
  void* (*allocate)(size_t size) = nullptr;  // none when out of memory
  void (*release)(void* memory) = nullptr;
  int32_t (*sleep)(uint32_t microseconds) = nullptr;
  uint32_t (*systemTime)() = nullptr;  // milliseconds
  int32_t (*localTime)(LocalTime* time) = nullptr;
  int32_t (*lock)() = nullptr;
  int32_t (*unlock)() = nullptr;
};

}  // namespace quorlane::escpr
