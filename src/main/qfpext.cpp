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
#include "extension/SharedFileWriter.h"
#include "platform/foundation/DataFolders.h"
#include "platform/foundation/InstanceLock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/StartupCheck.h"
#include "platform/foundation/WorkerPool.h"
#include "platform/ui/ApplicationHost.h"
#include "platform/web/Browser.h"
#include "platform/web/OfficeConverter.h"

namespace {

constexpr const char* kUsage =
    "usage: qfpext [--headless] [--script FILE] [--edition NAME] [--image FILE] [--page FILE] ITEM...\n"
    "       qfpext --version | --help\n";
// What --help adds to the usage: each option, where the items go, the exit statuses.
constexpr const char* kHelp =
    "Receives items shared from other programs and leaves them, one at a time, as printable files in the\n"
    "folder shared with Quorlane, whose \"Shared\" row lists them.\n"
    "  ITEM           a file (copied under its own name, pictures into the Album.imgprint album once\n"
    "                 decoded), an http or https address (loaded and stored as a PDF named after its host),\n"
    "                 or any other text (stored as a PDF named after its first line); ~/ is the home folder\n"
    "  --image FILE   the file's bytes as an image object (stored as JPEG)\n"
    "  --page FILE    a property list with htmlBody, siteUrl and htmlTitle (stored as a PDF named after the title)\n"
    "  --edition NAME the edition the Done screen names, with its icon and \"Please switch back to the ... app.\":\n"
    "                 qfExt, qfpExt (the default), hxExt or hxpExt; any other name gets a printer icon and\n"
    "                 \"Please switch back to the app.\"\n"
    "  --headless     the screens without a window (also what happens when no display is found); without\n"
    "                 --script nobody can tap Done or close an error, so the run ends by itself once the\n"
    "                 items are handled: 0 after the last is stored, 3 after a failure, whose text goes\n"
    "                 to standard error\n"
    "  --script FILE  drives the headless screens line by line (tap, type, await, expect, shot, ...;\n"
    "                 README.md, \"Opening a document and scripted runs\"); a script never opens a\n"
    "                 window, so it needs no display, and shot FILE writes the screen as a PNG\n"
    "  --version      the program's name and version\n"
    "  --help         this text\n"
    "where the items go (README.md, \"Where data lives\"):\n"
    "  QUORLANE_GROUP  the folder shared with Quorlane; the items go into its SharedItems folder;\n"
    "                  default $XDG_DATA_HOME/quorlane/group\n"
    "exit status: 0 after Done (or, without a window or script, after the last item is stored), 3 after\n"
    "  Cancel, after closing an error or after a failure, 1 when it cannot start or a script line fails,\n"
    "  2 on bad usage\n";
constexpr int kExitCannotStart = 1;
constexpr int kExitUsage = 2;

// Bad usage: what was wrong and the usage, on standard error.
int usageError(const std::string& problem) {
  std::fprintf(stderr, "qfpext: %s\n%s", problem.c_str(), kUsage);
  return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quorlane;
  // Every later step, and the web engine, sees the same folders.
  DataFolders::resolveRelativeFolders();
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
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (arg == "--version") return printVersion("qfpext");
    bool takesValue = arg == "--script" || arg == "--edition" || arg == "--image" || arg == "--page";
    if (takesValue && i + 1 >= argc) return usageError(std::string(arg) + " needs a value");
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
      return usageError("unknown option " + std::string(arg));
    } else {
      shared.attachments.push_back(CommandLineItems::itemForArgument(argv[i]));
    }
  }
  if (shared.attachments.empty()) return usageError("no ITEM to share");
  if (auto problem = checkStartup()) {
    Logger::shared().flush();
    std::fprintf(stderr, "qfpext: %s\n", problem->c_str());
    return kExitCannotStart;
  }
  // Held for the whole run, beside any other qfpext writing shared items. The
  // lock only guards the clean-up of killed runs: without it (a shared folder
  // that cannot be written) nothing is cleaned and the items' screens follow,
  // where saving fails with the error the user sees.
  std::string folderError;
  auto sharedFolder = SharedFileWriter::holdSharedFolder(folderError);
  if (!sharedFolder) QLOG_WARN("shared folder not locked, nothing of killed runs removed: {}", folderError);
  web::Browser::removeLeftovers();
  web::OfficeConverter::removeLeftoverFolders();

  auto context = std::make_shared<ExtensionContext>(std::vector<ExtensionItem>{std::move(shared)});
  // Ending the request ends the program; a script ends it itself.
  context->setCompletionHandler([scripted = host.script.has_value()](ExtensionContext::Outcome) {
    if (!scripted) dispatch::main([] { RunLoop::main().quit(); });
  });
  std::string bundleIdentifier = DoneViewController::bundleIdentifierForEdition(edition);
  // Without a window or a script nobody can tap Done or close an error: the
  // run ends once the items are handled, a failure said on standard error.
  bool unattended = false;
  host.unattended = [&] { unattended = true; };
  int hostStatus = ui::ApplicationHost::run(
      host,
      [&] {
        auto first = std::make_shared<PrepareDocumentViewController>(context, bundleIdentifier);
        first->setUnattended(unattended);
        return first;
      },
      std::cout, std::cerr);
  // The web engine goes with us, whichever way the request ended.
  web::Browser::shutdown();
  int status = hostStatus;
  if (status == 0) {
    auto outcome = context->outcome();
    status = outcome ? ExtensionContext::exitStatus(*outcome) : ExtensionContext::kExitCancelled;
    if (unattended && !context->failure().empty()) std::fprintf(stderr, "qfpext: %s\n", context->failure().c_str());
  }
  WorkerPool::finishBeforeExit(status);
  Logger::shared().flush();
  return status;
}
