#pragma once
// The application delegate: launches the program (services, singletons,
// window), routes documents other programs open in it, hears activation and
// termination, and is the one place screens present and dismiss full-screen
// modal screens through. Main thread only.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "core/ModalPresenter.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

namespace quorlane {

namespace ui {
class ViewController;
class Window;
}  // namespace ui

class DocumentRouter;

class AppDelegate : public ModalPresenter, public std::enable_shared_from_this<AppDelegate> {
 public:
  AppDelegate();
  ~AppDelegate() override;

  // Runs the launch sequence and answers the window's root controller.
  std::shared_ptr<ui::ViewController> application_didFinishLaunching(bool tablet);
  // Routes an opened URL; answers whether it was taken.
  bool application_openURL(const std::string& url);
  // Hands a file the user named to the program, as another program opening
  // it would: the file is copied into Documents/Inbox on a thread of its own
  // and the copy's URL is routed. Answers whether it was taken: false, after
  // an alert saying why, when it cannot be read.
  bool openDocument(const std::filesystem::path& file);
  void applicationDidBecomeActive();
  void applicationWillTerminate();

  ui::Window* window() const;
  // The last controller in the chain presented from the window's root.
  ui::ViewController* topModalController() override;
  void presentModalController(const std::shared_ptr<ui::ViewController>& controller) override;
  void dismissModalController() override { dismissModalControllerAnimated(true); }
  void dismissModalControllerAnimated(bool animated, std::function<void()> completion = {}) override;
  bool modalTransition() const { return modalTransition_; }

 private:
  void createSingletons();
  void logLaunch() const;

  std::shared_ptr<DocumentRouter> router_;
  std::shared_ptr<ui::ViewController> root_;
  bool modalTransition_ = false;
  Timer scanTimer_;
  NotificationCenter::Observer activeObserver_;
};

}  // namespace quorlane
