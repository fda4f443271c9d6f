// Quorlane: the printing application.

#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "app/AppDelegate.h"
#include "core/Globals.h"
#include "core/logging/LoggingSetup.h"
#include "platform/foundation/InstanceLock.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/StartupCheck.h"
#include "platform/ui/ApplicationHost.h"
#include "platform/ui/ViewController.h"

namespace {
constexpr const char* kUsage = "usage: quorlane [--tablet] [--headless] [--script FILE] [FILE]\n";
constexpr const char* kLockFile = "quorlane.lock";
constexpr const char* kAlreadyRunning =
    "quorlane: Quorlane is already running with the Documents folder %s (%s); open the document in the "
    "running window, or set QUORLANE_DOCUMENTS to another folder\n";
}

int main(int argc, char** argv) {
  using namespace quorlane;
  // Printer connections that drop mid-write must fail the job, not end the program.
  std::signal(SIGPIPE, SIG_IGN);
  // Everything the program writes (print spool, Inbox copies, downloads,
  // settings) holds the user's documents: owner only.
  ::umask(077);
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
  // A second instance on the same Documents would clear the running one's
  // Temp (its print spool) and write over its settings: it stops instead.
  std::string lockError;
  auto instance = InstanceLock::acquire(Paths::documents() / kLockFile, &lockError);
  if (!instance) {
    Logger::shared().flush();
    std::fprintf(stderr, kAlreadyRunning, Paths::documents().c_str(), lockError.c_str());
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
