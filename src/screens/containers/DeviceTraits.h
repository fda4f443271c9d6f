#pragma once
// The two device questions every screen asks: is this a tablet (any idiom
// but the phone), and is the interface upright.

namespace quorlane {

class DeviceTraits {
 public:
  static bool isTablet();
  // Portrait or upside down; a flat or unknown device orientation leaves the
  // decision to the status bar's orientation.
  static bool isPortrait();
};

}  // namespace quorlane
