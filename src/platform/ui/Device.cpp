#include "platform/ui/Device.h"

#include "platform/foundation/NotificationCenter.h"

namespace quorlane::ui {

DeviceOrientation deviceOrientationFor(InterfaceOrientation o) {
  switch (o) {
    case InterfaceOrientation::Portrait: return DeviceOrientation::Portrait;
    case InterfaceOrientation::PortraitUpsideDown: return DeviceOrientation::PortraitUpsideDown;
    case InterfaceOrientation::LandscapeLeft: return DeviceOrientation::LandscapeLeft;
    case InterfaceOrientation::LandscapeRight: return DeviceOrientation::LandscapeRight;
    case InterfaceOrientation::Unknown: break;
  }
  return DeviceOrientation::Unknown;
}

Device::Device() : profile_(DeviceProfile::phone()) {}

Device& Device::current() {
  static Device* device = new Device;
  return *device;
}

void Device::setProfile(const DeviceProfile& profile) {
  profile_ = profile;
  orientation_ = deviceOrientationFor(profile.orientation);
}

void Device::setOrientation(DeviceOrientation orientation) {
  orientation_ = orientation;
  NotificationCenter::defaultCenter().post(OrientationDidChangeNotification, this);
}

}  // namespace quorlane::ui
