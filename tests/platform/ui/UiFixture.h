#pragma once
// A phone-sized headless window on a virtual clock.

#include <gtest/gtest.h>

#include <memory>

#include "platform/foundation/Clock.h"
#include "platform/ui/HeadlessDriver.h"

namespace quorlane::ui {

class UiFixture : public ::testing::Test {
 protected:
  explicit UiFixture(const DeviceProfile& profile = DeviceProfile::phone()) : driver(profile) {}
  ScopedVirtualClock clock;
  HeadlessDriver driver;
};

}  // namespace quorlane::ui
