/*
 * Owns the application singleton. Links are recorded and, unless recording only, handed to
 * xdg-open in a child process. Lifecycle calls post notifications through the default
 * NotificationCenter. Close requests ask the installed handler before terminate() quits the main
 * run loop.
 */
#include "platform/ui/Application.h"

#include "platform/foundation/RunLoop.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"

extern char** environ;

namespace quorlane::ui {

Application& Application::shared() {
  static Application* app = new Application;
  return *app;
}

bool Application::canOpenURL(const std::string& url) const {
  auto colon = url.find(':');
  // The scheme is the text before the first colon and must be non-empty: "mailto:x" passes, while
  // ":x" and "x" fail.
  return colon != std::string::npos && colon > 0;
}

bool Application::openURL(const std::string& url) {
  if (!canOpenURL(url)) {
    QLOG_WARN("cannot open link without a scheme: {}", url);
    return false;
  }
  // The link is recorded before the spawn, so it appears in openedURLs even if the spawn fails.
  openedURLs_.push_back(url);
  if (recordOnly_) return true;
  // Passed as one argument, never through a shell.
  pid_t pid = 0;
  const char* argv[] = {"xdg-open", url.c_str(), nullptr};
  // posix_spawnp searches PATH; only a failure to start is reported, not xdg-open's exit status.
  int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ);
  if (rc != 0) {
    QLOG_WARN("xdg-open failed to start for {}", url);
    return false;
  }
  // Reaped on a worker so the loop does not wait for the desktop.
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  return true;
}

void Application::becomeActive() {
  // WillEnterForeground is posted only after enterBackground; DidBecomeActive is posted every
  // time.
  if (inBackground_) {
    inBackground_ = false;
    NotificationCenter::defaultCenter().post(WillEnterForegroundNotification, this);
  }
  NotificationCenter::defaultCenter().post(DidBecomeActiveNotification, this);
}

void Application::enterBackground() {
  inBackground_ = true;
  NotificationCenter::defaultCenter().post(DidEnterBackgroundNotification, this);
}

void Application::requestClose() {
  // Close requests after termination are ignored.
  if (terminated_) return;
  // A handler returning false leaves the program running until terminate() is called.
  if (!closeHandler_ || closeHandler_()) terminate();
}

void Application::terminate() {
  terminated_ = true;
  RunLoop::main().quit();
}

}  // namespace quorlane::ui
