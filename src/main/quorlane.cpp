// Quorlane: the printing application.

#include <csignal>
#include <cstdio>
#include <string_view>

#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/StartupCheck.h"
#include "printing/logging/LoggingSetup.h"

namespace {
constexpr const char* kUsage = "usage: quorlane [--tablet] [--headless] [FILE]\n";
}

int main(int argc, char** argv) {
  using namespace quorlane;
  // Printer connections that drop mid-write must fail the job, not end the program.
  std::signal(SIGPIPE, SIG_IGN);
  RunLoop::main();
  setupLogging();

  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
  }
  if (auto problem = checkStartup()) {
    Logger::shared().flush();
    std::fprintf(stderr, "quorlane: %s\n", problem->c_str());
    return 1;
  }
  // The window arrives with the view toolkit; until then the program only
  // checks that it can start.
  std::fputs(kUsage, stdout);
  Logger::shared().flush();
  return 0;
}
