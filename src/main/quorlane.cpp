// Quorlane: the printing application.

#include <glib.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/AppDelegate.h"
#include "app/LaunchCleanup.h"
#include "core/Globals.h"
#include "core/logging/LoggingSetup.h"
#include "platform/foundation/DataFolders.h"
#include "platform/foundation/InstanceChannel.h"
#include "platform/foundation/InstanceLock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/StartupCheck.h"
#include "platform/foundation/WorkerPool.h"
#include "platform/ui/ApplicationHost.h"
#include "platform/ui/ViewController.h"

namespace {
constexpr const char* kUsage =
    "usage: quorlane [--tablet] [--headless] [--script FILE] [FILE | URL]\n"
    "       quorlane --version | --help\n";
// What --help adds to the usage: each option, where data lives, the exit statuses.
constexpr const char* kHelp =
    "Finds printers on the network and prints photos, PDF and office files, text, web pages and mail.\n"
    "  FILE           a document to open in the print preview, as if another program handed it over;\n"
    "                 it is copied into Inbox, and only that copy is ever deleted\n"
    "  URL            a link to follow, such as a sign-in's redirect back to Quorlane\n"
    "                 (with Quorlane already running on the same Documents folder, FILE or URL is\n"
    "                 handed to that window and this start ends)\n"
    "  --tablet       the tablet's screens (1024 x 768, landscape) instead of the phone's\n"
    "  --headless     the screens without a window (also what happens when no display is found)\n"
    "  --script FILE  drives the headless screens line by line (tap, type, await, expect, shot, ...;\n"
    "                 README.md, \"Opening a document and scripted runs\"); a script never opens a\n"
    "                 window, so it needs no display, and shot FILE writes the screen as a PNG\n"
    "  --version      the program's name and version\n"
    "  --help         this text\n"
    "where data lives (README.md, \"Where data lives\", lists every variable):\n"
    "  QUORLANE_DOCUMENTS  settings, printers and logs; default $XDG_DATA_HOME/quorlane/Documents\n"
    "  QUORLANE_TEMP       temporary print files; default Documents/Temp\n"
    "  QUORLANE_INBOX      copies of documents opened from outside; default Documents/Inbox\n"
    "  QUORLANE_GROUP      the folder shared with qfpext; default $XDG_DATA_HOME/quorlane/group\n"
    "exit status: 0 when the window is closed, the script has run to its end, or the running Quorlane\n"
    "  took FILE or URL; 1 when it cannot start (or is already running and was given nothing to hand\n"
    "  over), a script line fails, or the running Quorlane cannot open what it was handed or does not\n"
    "  answer; 2 on bad usage\n";
constexpr int kExitUsage = 2;
constexpr const char* kLockFile = "quorlane.lock";
constexpr const char* kSocketFile = "quorlane.socket";
constexpr const char* kDocument = "document";
constexpr const char* kURL = "url";
// How long a later start waits for the running program to take what it hands over.
constexpr auto kHandOverWait = std::chrono::seconds(10);
constexpr const char* kAlreadyRunning =
    "quorlane: Quorlane is already running with the Documents folder %s (%s); quorlane FILE or quorlane URL hands "
    "it a document or a link, or set QUORLANE_DOCUMENTS to another folder\n";
constexpr const char* kNoAnswer =
    "quorlane: Quorlane is running with the Documents folder %s but does not answer (%s); %s was not opened\n";
constexpr const char* kTooLong =
    "quorlane: the request is too long to hand to the running Quorlane (%zu bytes, at most %zu); it was not opened\n";

// Bad usage: what was wrong and the usage, on standard error.
int usageError(const std::string& problem) {
  std::fprintf(stderr, "quorlane: %s\n%s", problem.c_str(), kUsage);
  return kExitUsage;
}

using quorlane::InstanceChannel;

// Whether `text` starts with a URL scheme and its colon.
bool hasScheme(std::string_view text) {
  auto colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0 || !g_ascii_isalpha(text[0])) return false;
  for (char c : text.substr(0, colon)) {
    if (!g_ascii_isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

// What the command line names: a document (a path, or a file URL as the
// desktop passes one) or a link for the open-URL routing (a sign-in
// redirect). A document is named by its absolute path, so a running program
// in another folder finds it. None when a file URL cannot be read.
std::optional<InstanceChannel::Message> openedItem(const std::string& argument) {
  std::error_code ignored;
  if (!hasScheme(argument) || std::filesystem::exists(argument, ignored)) {
    return InstanceChannel::Message{kDocument, std::filesystem::absolute(argument, ignored).string()};
  }
  if (!g_str_has_prefix(argument.c_str(), "file:")) return InstanceChannel::Message{kURL, argument};
  // Never routed as a URL: the document path deletes the files it is handed.
  gchar* path = g_filename_from_uri(argument.c_str(), nullptr, nullptr);
  if (!path) return std::nullopt;
  InstanceChannel::Message document{kDocument, path};
  g_free(path);
  return document;
}

// Hands what this start was asked to open to the program that holds the
// Documents folder; the exit status.
int handOver(const std::optional<InstanceChannel::Message>& opened, const std::string& lockError) {
  const auto& documents = quorlane::Paths::documents();
  if (!opened) {
    std::fprintf(stderr, kAlreadyRunning, documents.c_str(), lockError.c_str());
    return 1;
  }
  std::string error;
  switch (InstanceChannel::send(documents / kSocketFile, *opened, kHandOverWait, &error)) {
    case InstanceChannel::Delivery::Taken:
      return 0;
    case InstanceChannel::Delivery::Refused:
      std::fprintf(stderr, "quorlane: the running Quorlane cannot open %s\n", opened->text.c_str());
      return 1;
    case InstanceChannel::Delivery::TooLong:
      std::fprintf(stderr, kTooLong, opened->kind.size() + 1 + opened->text.size(), InstanceChannel::kMaxMessage);
      return 1;
    case InstanceChannel::Delivery::NoAnswer:
      break;
  }
  std::fprintf(stderr, kNoAnswer, documents.c_str(), error.c_str(), opened->text.c_str());
  return 1;
}
}  // namespace

int main(int argc, char** argv) {
  using namespace quorlane;
  // Every later step, and every helper program, sees the same folders.
  DataFolders::resolveRelativeFolders();
  // Printer connections that drop mid-write must fail the job, not end the program.
  std::signal(SIGPIPE, SIG_IGN);
  // Everything the program writes (print spool, Inbox copies, downloads,
  // settings) holds the user's documents: owner only.
  ::umask(077);
  RunLoop::main();
  setupLogging();

  ui::HostOptions host;
  std::optional<InstanceChannel::Message> opened;
  bool tablet = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (arg == "--version") return printVersion("quorlane");
    if (arg == "--tablet") {
      host.profile = ui::DeviceProfile::tabletLandscape();
      tablet = true;
    } else if (arg == "--headless") {
      host.headless = true;
    } else if (arg == "--script") {
      if (i + 1 >= argc) return usageError("--script needs a FILE");
      host.script = argv[++i];
    } else if (arg.starts_with("-")) {
      return usageError("unknown option " + std::string(arg));
    } else if (opened) {
      // One document or link a start; never one dropped without a word.
      return usageError("one FILE or URL at a time: " + std::string(arg) + " was not opened");
    } else {
      opened = openedItem(std::string(arg));
      if (!opened) {
        std::fprintf(stderr, "quorlane: %s names no local file\n", argv[i]);
        return kExitUsage;
      }
    }
  }
  if (auto problem = checkStartup()) {
    Logger::shared().flush();
    std::fprintf(stderr, "quorlane: %s\n", problem->c_str());
    return 1;
  }
  // A second instance on the same Documents would clear the running one's
  // Temp (its print spool) and write over its settings: it hands what it was
  // asked to open to the running one instead.
  std::string lockError;
  auto instance = InstanceLock::acquire(Paths::documents() / kLockFile, &lockError);
  if (!instance) {
    Logger::shared().flush();
    return handOver(opened, lockError);
  }
  // A run on other Documents may name the same Temp: its spool files and the
  // start's emptying of Temp would meet this run's, so the later start ends.
  if (auto problem = LaunchCleanup::holdTemporaryFolder()) {
    Logger::shared().flush();
    const std::string notOpened = opened ? "; " + opened->text + " was not opened" : "";
    std::fprintf(stderr, "quorlane: %s%s\n", problem->c_str(), notOpened.c_str());
    return 1;
  }
  // Bound before the launch, so a later start that comes meanwhile waits in
  // the socket's queue rather than finding nobody.
  std::string channelError;
  auto channel = InstanceChannel::listen(Paths::documents() / kSocketFile, &channelError);
  if (!channel) QLOG_WARN("later starts cannot hand documents over: {}", channelError);
  auto delegate = std::make_shared<AppDelegate>();
  auto open = [delegate](const InstanceChannel::Message& item) {
    return item.kind == kDocument ? delegate->openDocument(item.text) : delegate->application_openURL(item.text);
  };
  auto launch = [&]() -> std::shared_ptr<ui::ViewController> {
    auto root = delegate->application_didFinishLaunching(tablet);
    if (channel) channel->start(open);
    if (opened) {
      // As if another program handed the document over once the window is up.
      dispatch::main([open, item = *opened] {
        if (!open(item)) std::fprintf(stderr, "quorlane: cannot open %s\n", item.text.c_str());
      });
    }
    return root;
  };
  int status = ui::ApplicationHost::run(host, launch, std::cout, std::cerr);
  delegate->applicationWillTerminate();
  WorkerPool::finishBeforeExit(status);
  Logger::shared().flush();
  return status;
}
