#pragma once
// fork() for tests whose child goes on running the program's code.

#include <unistd.h>

#include <cstdio>

#include "platform/foundation/Logger.h"

namespace quorlane::test {

// A child has only the thread that forked it: a lock another thread held at
// that moment (the log's queue, the allocator's free lists) stays held in the
// child for ever, and the child hangs at its next log line or allocation. The
// log's writer is the thread that goes on working after a test's own steps;
// once every line is written it waits, holding nothing.
inline pid_t forkAtRest() {
  Logger::shared().flush();
  std::fflush(nullptr);
  return ::fork();
}

}  // namespace quorlane::test
