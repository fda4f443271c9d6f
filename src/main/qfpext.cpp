// qfpext: receives shared items and leaves them as printable files in the
// container shared with Quorlane.

#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "extension/CommandLineItems.h"
#include "extension/DoneViewController.h"
#include "extension/ExtensionContext.h"
#include "extension/PrepareDocumentViewController.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/StartupCheck.h"
#include "platform/foundation/WorkerPool.h"
#include "platform/ui/ApplicationHost.h"
#include "platform/web/Browser.h"

namespace {

constexpr const char* kUsage =
    "usage: qfpext [--headless] [--script FILE] [--edition NAME] [--image FILE] [--page FILE] ITEM...\n"
    "  ITEM: a file, an address with a scheme, or text\n"
    "  --image FILE  the file's bytes as an image object\n"
    "  --page FILE   a property list with htmlBody, siteUrl and htmlTitle\n"
    "exit status: 0 after Done, 3 after Cancel or Close, 1 when it cannot start, 2 on bad usage\n";
constexpr int kExitCannotStart = 1;
constexpr int kExitUsage = 2;

}  // namespace

int main(int argc, char** argv) {
  using namespace quorlane;
  std::signal(SIGPIPE, SIG_IGN);
  RunLoop::main();
  Logger::shared().addSink(std::make_shared<ConsoleLogSink>());

  ui::HostOptions host;
  std::string edition = DoneViewController::kDefaultEdition;
  ExtensionItem shared;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    bool takesValue = arg == "--script" || arg == "--edition" || arg == "--image" || arg == "--page";
    if (takesValue && i + 1 >= argc) {
      std::fputs(kUsage, stderr);
      return kExitUsage;
    }
    if (arg == "--headless") {
      host.headless = true;
    } else if (arg == "--script") {
      host.script = argv[++i];
    } else if (arg == "--edition") {
      edition = argv[++i];
    } else if (arg == "--image") {
      shared.attachments.push_back(CommandLineItems::imageObjectFromFile(argv[++i]));
    } else if (arg == "--page") {
      shared.attachments.push_back(CommandLineItems::pageResultsFromFile(argv[++i]));
    } else if (arg.starts_with("--")) {
      std::fputs(kUsage, stderr);
      return kExitUsage;
    } else {
      shared.attachments.push_back(CommandLineItems::itemForArgument(argv[i]));
    }
  }
  if (auto problem = checkStartup()) {
    Logger::shared().flush();
    std::fprintf(stderr, "qfpext: %s\n", problem->c_str());
    return kExitCannotStart;
  }

  auto context = std::make_shared<ExtensionContext>(std::vector<ExtensionItem>{std::move(shared)});
  // Ending the request ends the program; a script ends it itself.
  context->setCompletionHandler([scripted = host.script.has_value()](ExtensionContext::Outcome) {
    if (!scripted) dispatch::main([] { RunLoop::main().quit(); });
  });
  std::string bundleIdentifier = DoneViewController::bundleIdentifierForEdition(edition);
  int hostStatus = ui::ApplicationHost::run(
      host, [&] { return std::make_shared<PrepareDocumentViewController>(context, bundleIdentifier); }, std::cout,
      std::cerr);
  // The web engine goes with us, whichever way the request ended.
  web::Browser::shutdown();
  int status = hostStatus;
  if (status == 0) {
    auto outcome = context->outcome();
    status = outcome ? ExtensionContext::exitStatus(*outcome) : ExtensionContext::kExitCancelled;
  }
  WorkerPool::finishBeforeExit(status);
  Logger::shared().flush();
  return status;
}
