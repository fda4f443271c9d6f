#pragma once
// The application object: the key window and the few platform services the
// screens ask for (opening links, activity and idle flags). Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quorlane::ui {

class Window;

class Application {
 public:
  static Application& shared();

  // Posted when the application becomes active or goes to the background.
  static constexpr const char* DidBecomeActiveNotification = "ApplicationDidBecomeActiveNotification";
  static constexpr const char* DidEnterBackgroundNotification = "ApplicationDidEnterBackgroundNotification";
  // Posted before DidBecomeActive when the application comes back from the background.
  static constexpr const char* WillEnterForegroundNotification = "ApplicationWillEnterForegroundNotification";
  static constexpr const char* KeyboardWillShowNotification = "KeyboardWillShowNotification";
  static constexpr const char* KeyboardWillHideNotification = "KeyboardWillHideNotification";
  // Height of the on-screen keyboard the screens make room for, in points.
  static constexpr double kKeyboardHeight = 216;

  Window* keyWindow() const { return window_.get(); }
  const std::shared_ptr<Window>& window() const { return window_; }
  void setWindow(std::shared_ptr<Window> window) { window_ = std::move(window); }

  // Hands a link to the desktop (xdg-open) unless links are only recorded,
  // as in headless runs. Answers whether it was handed on or recorded.
  bool openURL(const std::string& url);
  bool canOpenURL(const std::string& url) const;
  const std::vector<std::string>& openedURLs() const { return openedURLs_; }
  void setRecordsURLsOnly(bool record) { recordOnly_ = record; }

  bool isNetworkActivityIndicatorVisible() const { return networkActivity_; }
  void setNetworkActivityIndicatorVisible(bool visible) { networkActivity_ = visible; }
  bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
  void setIdleTimerDisabled(bool disabled) { idleTimerDisabled_ = disabled; }

  void becomeActive();
  void enterBackground();

  // The window is asked to close, by the window system or a script's
  // `close`. The handler the application installs answers whether the
  // program may end now; one that holds the close (a job under way, say)
  // ends it later with terminate(). Without a handler the program ends.
  void setCloseHandler(std::function<bool()> mayClose) { closeHandler_ = std::move(mayClose); }
  void requestClose();
  // Ends the program's run: its main loop and a script under way stop.
  void terminate();
  bool isTerminated() const { return terminated_; }
  // A new run starts: one that ended before no longer counts.
  void clearTerminated() { terminated_ = false; }

 private:
  Application() = default;
  std::shared_ptr<Window> window_;
  std::vector<std::string> openedURLs_;
  bool recordOnly_ = true;
  bool networkActivity_ = false;
  bool idleTimerDisabled_ = false;
  bool inBackground_ = false;
  std::function<bool()> closeHandler_;
  bool terminated_ = false;
};

}  // namespace quorlane::ui
