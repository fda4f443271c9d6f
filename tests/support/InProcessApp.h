#pragma once
// The parts of the application a print job goes through, set up in the
// test's or benchmark's own process as the program sets them up: globals of
// their own, a headless window, the print services, the delegate that
// presents screens and the print manager.

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "app/AppDelegate.h"
#include "app/PrintServices.h"
#include "core/Globals.h"
#include "core/ModalPresenter.h"
#include "platform/ui/AlertModel.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/ViewController.h"
#include "printing/drivers/AirPrint.h"
#include "printing/manager/PrintManager.h"
#include "printing/model/HXPrinterList.h"

namespace quorlane::test {

// Whether the alert on screen has a button `title`.
inline bool alertOffers(const ui::HeadlessDriver& driver, const std::string& title) {
  const ui::AlertModel* alert = driver.currentAlert();
  return alert && std::any_of(alert->buttons.begin(), alert->buttons.end(),
                              [&](const auto& button) { return button.title == title; });
}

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

  // A printer list of its own, without the printers an earlier run stored,
  // with the "AirPrint printer" selected.
  std::shared_ptr<AirPrint> selectAirPrintPrinter() {
    std::filesystem::remove(HXPrinterList::path());
    globals().printerList = std::make_shared<HXPrinterList>();
    auto airPrint = AirPrint::sharedAirPrint();
    airPrint->setIsPrinting(false);
    airPrint->configureAirPrint();
    globals().printerList->setSelectedPrinter(airPrint->airPrintPrinter());
    return airPrint;
  }
};

}  // namespace quorlane::test
