/*
 * Sets up the wizard tests on top of PrinterScreensFixture. Reachability is driven by `state`
 * through a ScriptedMonitor and installed as the WiFiReachability instance. The fixture also gives
 * the tests fresh settings and a fresh print manager, and makes PrintSettingsController wrap its
 * pushed screens in a WizardWrapperController. Tests call open() first: pages(), top() and next()
 * all go through `wizard`, which is null until then. The destructor clears both global hooks.
 */
#pragma once
// The set-up wizard on a headless phone: a scripted local network, fresh
// settings and print manager, and helpers that walk its pages.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "../printers/PrinterScreensFixture.h"
#include "app/PrintServices.h"
#include "connectivity/discovery/WiFiReachability.h"
#include "core/settings/Settings.h"
#include "platform/foundation/Localization.h"
#include "platform/net/LinkMonitor.h"
#include "platform/ui/AlertModel.h"
#include "printing/manager/PrintManager.h"
#include "screens/containers/CustomNavigationController.h"
#include "screens/controls/InfoGraphicButton.h"
#include "screens/settings/PrintSettingsController.h"
#include "screens/views/RadioGroup.h"
#include "screens/wizard/WizardController.h"
#include "screens/wizard/WizardPageController.h"
#include "screens/wizard/WizardWrapperController.h"

namespace quorlane {

// The local network as the test says it is.
struct ScriptedMonitor : net::LinkMonitor {
  // Points at the fixture's `state`, so each flags() call reads the value the test last set.
  std::optional<net::ReachabilityFlags>* state;
  explicit ScriptedMonitor(std::optional<net::ReachabilityFlags>* s) : state(s) {}
  // The callback is dropped, so a change in `state` reaches WiFiReachability only through the
  // reachabilityChanged() call in setConnected().
  bool start(std::function<void()>) override { return true; }
  std::optional<net::ReachabilityFlags> flags() const override { return *state; }
};

class WizardFixture : public PrinterScreensFixture {
 protected:
  explicit WizardFixture(bool wifi = true) {
    // Without Wi-Fi, `state` stays an empty optional and flags() reports nothing at all.
    if (wifi) state = net::ReachabilityFlags{true, false};
    reachability = std::make_unique<WiFiReachability>(std::make_unique<ScriptedMonitor>(&state));
    WiFiReachability::setInstance(reachability.get());
    globals.get().settings = std::make_shared<Settings>();
    registerPrintServices();
    globals.get().printManager = std::make_shared<PrintManager>();
    PrintSettingsController::setWizardWrapper(
        [](std::shared_ptr<ui::ViewController> c) { return std::make_shared<WizardWrapperController>(c); });
  }
  // Runs before the members are destroyed, so the global instance is cleared while `reachability`
  // still exists.
  ~WizardFixture() override {
    WiFiReachability::setInstance(nullptr);
    PrintSettingsController::setWizardWrapper({});
  }

  void open() {
    wizard = std::make_shared<WizardController>();
    showAsRoot(std::make_shared<CustomNavigationController>(wizard));
  }
  CustomNavigationController& pages() { return *wizard->pageController(); }
  template <class Page>
  Page* top() {
    driver.advance(1);  // lets push and pop animations end
    // Yields nullptr when the top page is of another type; callers check for this with ASSERT_NE
    // or EXPECT_EQ.
    return dynamic_cast<Page*>(pages().topViewController().get());
  }
  void choose(RadioGroup&, const std::string& key) {
    const auto* alert = driver.currentAlert();
    // On failure, the message names the key and the title of any alert in front.
    ASSERT_TRUE(driver.tap(localized(key))) << key << (alert ? ", under the alert " + alert->title.value_or("") : "");
  }
  void next(WizardPageController& page) {
    ASSERT_TRUE(page.btnNext()->isEnabled());
    ASSERT_TRUE(driver.tap(page.btnNext().get()));
    driver.runUntilIdle();
  }
  void setConnected(bool connected) {
    state = net::ReachabilityFlags{connected, false};
    reachability->reachabilityChanged();
    driver.runUntilIdle();
  }

  // Declared before `reachability`, so it is destroyed after it and the monitor's pointer stays
  // valid for as long as the monitor lives.
  std::optional<net::ReachabilityFlags> state;
  std::unique_ptr<WiFiReachability> reachability;
  std::shared_ptr<WizardController> wizard;
};

}  // namespace quorlane
