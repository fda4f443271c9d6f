#pragma once
// The parts of the application a print job goes through, set up in the
// benchmark's own process as the program sets them up: globals of their own,
// a headless window, the print services, the delegate that presents screens
// and the print manager.

#include <memory>

#include "app/AppDelegate.h"
#include "app/PrintServices.h"
#include "core/Globals.h"
#include "core/ModalPresenter.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/ViewController.h"
#include "printing/manager/PrintManager.h"

namespace quorlane::bench {

struct InProcessApp {
  ScopedGlobals scoped;
  ui::HeadlessDriver headless;
  std::shared_ptr<AppDelegate> delegate;
  std::shared_ptr<PrintManager> manager;

  InProcessApp() {
    registerPrintServices();
    delegate = std::make_shared<AppDelegate>();
    ModalPresenter::setShared(delegate);
    headless.setRootViewController(std::make_shared<ui::ViewController>());
    manager = std::make_shared<PrintManager>();
    globals().printManager = manager;
  }
};

}  // namespace quorlane::bench
