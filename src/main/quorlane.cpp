// Quorlane: the printing application.

#include <csignal>
#include <cstdio>
#include <iostream>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/StartupCheck.h"
#include "platform/ui/ApplicationHost.h"
#include "platform/ui/ViewController.h"
#include "app/AppDelegate.h"
#include "app/Globals.h"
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
  std::optional<std::filesystem::path> document;
  bool tablet = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--tablet") {
      host.profile = ui::DeviceProfile::tabletLandscape();
      tablet = true;
    }
    if (arg == "--headless") host.headless = true;
    if (arg == "--script") {
      if (i + 1 >= argc) {
        std::fputs(kUsage, stderr);
        return 2;
      }
      host.script = argv[++i];
      continue;
    }
    if (!arg.starts_with("--")) document = std::filesystem::path(arg);
  }
  if (auto problem = checkStartup()) {
    Logger::shared().flush();
    std::fprintf(stderr, "quorlane: %s\n", problem->c_str());
    return 1;
  }
  auto delegate = std::make_shared<AppDelegate>();
  auto launch = [&]() -> std::shared_ptr<ui::ViewController> {
    auto root = delegate->application_didFinishLaunching(tablet);
    if (document) {
      // As if another program handed the document over once the window is up.
      dispatch::main([delegate, file = *document] {
        if (!delegate->openDocument(file)) std::fprintf(stderr, "quorlane: cannot open %s\n", file.c_str());
      });
    }
    return root;
  };
  int status = ui::ApplicationHost::run(host, launch, std::cout, std::cerr);
  delegate->applicationWillTerminate();
  Logger::shared().flush();
  return status;
}
