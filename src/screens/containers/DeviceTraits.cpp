#include "screens/containers/DeviceTraits.h"

#include "platform/ui/Device.h"

namespace quorlane {

bool DeviceTraits::isTablet() { return ui::Device::current().userInterfaceIdiom() != ui::UserInterfaceIdiom::Phone; }

bool DeviceTraits::isPortrait() {
  using ui::DeviceOrientation;
  switch (ui::Device::current().orientation()) {
    case DeviceOrientation::Portrait:
    case DeviceOrientation::PortraitUpsideDown:
      return true;
    case DeviceOrientation::LandscapeLeft:
    case DeviceOrientation::LandscapeRight:
      return false;
    case DeviceOrientation::Unknown:
    case DeviceOrientation::FaceUp:
    case DeviceOrientation::FaceDown:
      break;
  }
  return ui::isPortrait(ui::Device::current().statusBarOrientation());
}

}  // namespace quorlane
