#include "platform/ui/DeviceProfile.h"

#include <utility>

namespace quorlane::ui {

DeviceProfile DeviceProfile::phone() { return {"phone", {375, 667}, UserInterfaceIdiom::Phone, InterfaceOrientation::Portrait, {}}; }

DeviceProfile DeviceProfile::phoneTall() {
  return {"phone-tall", {375, 812}, UserInterfaceIdiom::Phone, InterfaceOrientation::Portrait, {44, 0, 34, 0}};
}

DeviceProfile DeviceProfile::tablet() {
  return {"tablet", {768, 1024}, UserInterfaceIdiom::Pad, InterfaceOrientation::Portrait, {}};
}

DeviceProfile DeviceProfile::tabletLandscape() {
  return {"tablet-landscape", {1024, 768}, UserInterfaceIdiom::Pad, InterfaceOrientation::LandscapeLeft, {}};
}

std::optional<DeviceProfile> DeviceProfile::named(const std::string& name) {
  for (auto make : {&DeviceProfile::phone, &DeviceProfile::phoneTall, &DeviceProfile::tablet,
                    &DeviceProfile::tabletLandscape}) {
    DeviceProfile p = make();
    if (p.name == name) return p;
  }
  return std::nullopt;
}

DeviceProfile DeviceProfile::rotated(InterfaceOrientation o) const {
  if (idiom == UserInterfaceIdiom::Phone || o == InterfaceOrientation::Unknown) return *this;
  DeviceProfile p = *this;
  bool wantLandscape = isLandscape(o);
  bool isWide = size.width > size.height;
  if (wantLandscape != isWide) std::swap(p.size.width, p.size.height);
  p.orientation = o;
  p.name = wantLandscape ? "tablet-landscape" : "tablet";
  return p;
}

}  // namespace quorlane::ui
