#pragma once
// The current device: its profile, orientation and what the application can
// ask of the platform (system version, idiom). Main thread only.

#include <string>

#include "platform/ui/DeviceProfile.h"

namespace quorlane::ui {

class Device {
 public:
  static Device& current();

  // Posted after the device orientation changes (object: the Device).
  static constexpr const char* OrientationDidChangeNotification = "DeviceOrientationDidChangeNotification";

  const DeviceProfile& profile() const { return profile_; }
  // Switches the profile without notifications (start-up, tests).
  void setProfile(const DeviceProfile& profile);

  UserInterfaceIdiom userInterfaceIdiom() const { return profile_.idiom; }
  DeviceOrientation orientation() const { return orientation_; }
  // Reports `orientation` and posts the change notification. Flat
  // orientations (face up or down) change nothing on the screen.
  void setOrientation(DeviceOrientation orientation);
  InterfaceOrientation statusBarOrientation() const { return profile_.orientation; }
  // Always a modern system: no old-version branch is taken.
  static std::string systemVersion() { return "14.0"; }

  Rect screenBounds() const { return {0, 0, profile_.size.width, profile_.size.height}; }
  double screenScale() const { return scale_; }
  void setScreenScale(double scale) { scale_ = scale; }

 private:
  Device();
  DeviceProfile profile_;
  DeviceOrientation orientation_ = DeviceOrientation::Portrait;
  double scale_ = 1;
};

DeviceOrientation deviceOrientationFor(InterfaceOrientation orientation);

}  // namespace quorlane::ui
