/*
 * Prints the given name to stderr and aborts whenever called off the run loop's main thread.
 */
#include "platform/ui/MainThreadCheck.h"

#include <cstdio>
#include <cstdlib>

#include "platform/foundation/RunLoop.h"

namespace quorlane::ui {

void requireMainThread(const char* what) {
  if (RunLoop::isMainThread()) return;
  std::fprintf(stderr, "quorlane: %s used off the main thread\n", what);
  std::fflush(stderr);
  std::abort();
}

}  // namespace quorlane::ui
