// Screens that observe notifications posted on other threads end on the main
// thread, even when the main thread lets them go while a worker is in the
// middle of delivering one.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "HeldDelivery.h"
#include "screens/ScreenFixture.h"
#include "screens/containers/MainNavigationController.h"
#include "screens/printers/WiFiPrintersController.h"

namespace quorlane {
namespace {

using ScreenLifetimeTest = ScreenFixture;

template <class Screen, class... Args>
std::function<std::shared_ptr<ui::ViewController>(std::function<void()>)> ending(Args... args) {
  return [=](std::function<void()> onEnd) {
    auto screen = std::make_shared<Ending<Screen>>(args...);
    screen->onEnd = std::move(onEnd);
    return screen;
  };
}

TEST_F(ScreenLifetimeTest, AScreenDroppedWhileAWorkerDeliversEndsOnTheMainThread) {
  struct Case {
    const char* screen;
    const char* notification;
    std::function<std::shared_ptr<ui::ViewController>(std::function<void()>)> make;
  };
  const Case cases[] = {
      {"Wi-Fi list", "WIFISCANNER_UPDATEDPRINTERS", ending<WiFiPrintersController>()},
      {"Wi-Fi list", "endSearch", ending<WiFiPrintersController>()},
      {"main navigation", "SELECTEDPRINTER_CHANGED",
       ending<MainNavigationController>(std::shared_ptr<ui::ViewController>(screen("Menu")))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.screen) + " observing " + c.notification);
    std::optional<std::thread::id> endedOn;
    HeldDelivery* held = nullptr;
    auto subject = c.make([&] {
      endedOn = std::this_thread::get_id();
      if (held) held->release();
    });
    subject->view();
    driver.runUntilIdle();
    ASSERT_EQ(subject.use_count(), 1);
    {
      HeldDelivery delivery;
      held = &delivery;
      ASSERT_TRUE(delivery.post(c.notification));
      // The worker is inside the screen's observer now; the main thread lets go.
      subject.reset();
      delivery.release();
    }
    held = nullptr;
    driver.runUntilIdle();
    EXPECT_EQ(endedOn, std::this_thread::get_id());
  }
}

}  // namespace
}  // namespace quorlane
