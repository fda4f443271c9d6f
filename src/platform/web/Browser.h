#pragma once
// The one web engine of the process: Chromium's headless shell, driven over
// its DevTools pipe. Started on first use and again after it died; it ends
// when the program does (its pipe closes, and the kernel kills it with the
// main thread), or at shutdown().
//
// The program is found through QUORLANE_CHROMIUM (default: the real binary
// under /usr/lib/chromium, not the shell wrapper in /usr/bin). The engine runs
// with a private, throw-away profile and without any of its own network
// services, so it only fetches what a page asks for. Pages open only through
// openPage(): a page's own windows are never created. The profile folders of
// killed runs, and their files on the way in, are removed by the next start
// (removeLeftovers).

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/ScratchFolder.h"
#include "platform/web/DevToolsConnection.h"
#include "platform/web/HelperProcess.h"

namespace quorlane::web {

// One page (tab) of the engine, attached in flat session mode.
struct BrowserPage {
  std::string targetId;
  std::string sessionId;
};

class Browser {
 public:
  // The running engine, started when there is none; null, with `error` set,
  // when it cannot be started.
  static std::shared_ptr<Browser> shared(std::string* error = nullptr);
  // Ends the engine (tests, program end); the next shared() starts a new one.
  static void shutdown();
  static std::filesystem::path executablePath();
  // Start-up: removes the profile and download folders that killed runs of
  // either program left, never one a running program still uses.
  static void removeLeftovers();

  ~Browser();
  Browser(const Browser&) = delete;
  Browser& operator=(const Browser&) = delete;

  DevToolsConnection& connection() { return *connection_; }
  pid_t pid() const { return process_.pid(); }
  bool alive() const { return connection_->connected(); }

  // A new blank page; none, with `error` set, when the engine refused.
  std::optional<BrowserPage> openPage(std::string* error = nullptr);
  void closePage(const BrowserPage& page);

 private:
  Browser(HelperProcess process, std::unique_ptr<DevToolsConnection> connection, std::unique_ptr<ScratchFolder> profile);
  static std::shared_ptr<Browser> launch(std::string* error);

  HelperProcess process_;
  std::unique_ptr<DevToolsConnection> connection_;
  std::unique_ptr<ScratchFolder> profile_;
};

}  // namespace quorlane::web
