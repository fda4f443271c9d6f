#pragma once
// The device the view tree pretends to run on: screen size in points, idiom,
// orientation and the unsafe edges of the screen.

#include <optional>
#include <string>

#include "platform/ui/Geometry.h"
#include "platform/ui/Types.h"

namespace quorlane::ui {

struct DeviceProfile {
  std::string name;
  Size size;  // points, in the profile's orientation
  UserInterfaceIdiom idiom = UserInterfaceIdiom::Phone;
  InterfaceOrientation orientation = InterfaceOrientation::Portrait;
  EdgeInsets safeArea;

  static DeviceProfile phone();         // 375 x 667, portrait only
  static DeviceProfile phoneTall();     // 375 x 812 with the notch and home-indicator edges
  static DeviceProfile tablet();        // 768 x 1024, portrait
  static DeviceProfile tabletLandscape();  // 1024 x 768
  // "phone", "phone-tall", "tablet", "tablet-landscape".
  static std::optional<DeviceProfile> named(const std::string& name);

  // The same device turned to `orientation` (tablets only; phones stay portrait).
  DeviceProfile rotated(InterfaceOrientation orientation) const;
  bool operator==(const DeviceProfile&) const = default;
};

}  // namespace quorlane::ui
