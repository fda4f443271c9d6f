#pragma once
// The online-service screens on a headless phone, talking to the fake
// service on loopback (started once per program) with a fresh settings file,
// printer list and session per test.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "../printers/PrinterScreensFixture.h"
#include "connectivity/online/HXPerson.h"
#include "connectivity/online/HXUserProfile.h"
#include "connectivity/online/InetProvider.h"
#include "core/settings/Settings.h"
#include "platform/ui/AlertModel.h"
#include "platform/ui/Application.h"
#include "screens/containers/CustomNavigationController.h"
#include "support/FakeOnlineService.h"

namespace quorlane {

// Started once per program, on first use.
inline test::FakeOnlineService& onlineService() {
  static auto* fake = new test::FakeOnlineService();
  return *fake;
}

class OnlineScreensFixture : public PrinterScreensFixture {
 protected:
  OnlineScreensFixture() {
    service().reset();
    std::filesystem::remove(Settings::path());
    auto& g = globals.get();
    g.settings = std::make_shared<Settings>();
    g.settings->setQfbServer(service().address());
    g.inetProvider = provider;
    g.userProfile = profile;
    ui::Application::shared().setNetworkActivityIndicatorVisible(false);
  }

  static test::FakeOnlineService& service() { return onlineService(); }

  Settings& settings() { return *globals.get().settings; }

  // `screen` pushed on a navigation stack over a plain first screen, so
  // that a screen that closes itself has somewhere to go.
  template <class C>
  std::shared_ptr<C> push(std::shared_ptr<C> screen) {
    if (!navigation) {
      navigation = std::make_shared<CustomNavigationController>(quorlane::screen("Start"));
      showAsRoot(navigation);
    }
    navigation->pushViewController(screen, false);
    settle();
    return screen;
  }
  std::shared_ptr<ui::ViewController> top() const { return navigation->topViewController(); }

  // Lets pushes, pops and fades end.
  void settle() {
    driver.runUntilIdle();
    driver.advance(1);
  }
  bool waitFor(const std::function<bool()>& done) {
    bool held = driver.waitFor(done, 10);
    settle();
    return held;
  }

  bool typeInto(const std::shared_ptr<ui::View>& field, const std::string& text) {
    if (!driver.tap(field.get())) return false;
    driver.type(text);
    return true;
  }

  // A session with one favourite, without asking the service.
  std::shared_ptr<HXPrinter> logInLocally(const std::string& name = "Anna Example") {
    settings().setServerToken(std::string(test::FakeOnlineService::kToken));
    auto favourite = add("fav", "service", HXPrinter::kTypeInet);
    auto person = std::make_shared<HXPerson>();
    person->setLogin(std::string("anna"));
    person->setName(name);
    person->setMail(std::string("anna@example.test"));
    profile->loginWithPerson(person);
    return favourite;
  }

  std::string alertTitle() const {
    auto* alert = driver.currentAlert();
    return alert && alert->title ? *alert->title : std::string();
  }

  // The alert shown as "title | message | button", closed by its first button.
  std::string closeAlert() {
    auto* alert = driver.currentAlert();
    if (!alert) return "no alert";
    std::string shown = alert->title.value_or("") + " | " + alert->message.value_or("") + " | " +
                        (alert->buttons.empty() ? std::string() : alert->buttons[0].title);
    driver.answerAlert(0);
    settle();
    return shown;
  }

  bool networkActivity() const { return ui::Application::shared().isNetworkActivityIndicatorVisible(); }

  std::shared_ptr<InetProvider> provider = std::make_shared<InetProvider>();
  std::shared_ptr<HXUserProfile> profile = std::make_shared<HXUserProfile>();
  std::shared_ptr<CustomNavigationController> navigation;
};

}  // namespace quorlane
