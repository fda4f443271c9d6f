// Quorlane: the printing application.

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string_view>

#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/StartupCheck.h"
#include "platform/ui/ApplicationHost.h"
#include "platform/ui/DemoController.h"
#include "printing/logging/LoggingSetup.h"

namespace {
constexpr const char* kUsage = "usage: quorlane [--tablet] [--headless] [--script FILE] [FILE]\n";
}

int main(int argc, char** argv) {
  using namespace quorlane;
  // Printer connections that drop mid-write must fail the job, not end the program.
  std::signal(SIGPIPE, SIG_IGN);
  RunLoop::main();
  setupLogging();

  ui::HostOptions host;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--tablet") host.profile = ui::DeviceProfile::tabletLandscape();
    if (arg == "--headless") host.headless = true;
    if (arg == "--script") {
      if (i + 1 >= argc) {
        std::fputs(kUsage, stderr);
        return 2;
      }
      host.script = argv[++i];
    }
  }
  if (auto problem = checkStartup()) {
    Logger::shared().flush();
    std::fprintf(stderr, "quorlane: %s\n", problem->c_str());
    return 1;
  }
  // Until the application's own screens arrive, the window shows the
  // toolkit's demonstration tree.
  int status = ui::ApplicationHost::run(host, &ui::DemoController::makeRoot, std::cout, std::cerr);
  Logger::shared().flush();
  return status;
}
