// qfpext: receives shared items and leaves them as printable files in the
// container shared with Quorlane.

#include <csignal>
#include <cstdio>
#include <string_view>

#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/StartupCheck.h"

namespace {
constexpr const char* kUsage = "usage: qfpext ITEM...\n";
}

int main(int argc, char** argv) {
  using namespace quorlane;
  std::signal(SIGPIPE, SIG_IGN);
  RunLoop::main();
  Logger::shared().addSink(std::make_shared<ConsoleLogSink>());

  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
  }
  if (auto problem = checkStartup()) {
    Logger::shared().flush();
    std::fprintf(stderr, "qfpext: %s\n", problem->c_str());
    return 1;
  }
  std::fputs(kUsage, stdout);
  Logger::shared().flush();
  return argc > 1 ? 0 : 2;
}
