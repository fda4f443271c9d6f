#pragma once
// The light tool bar along the bottom of the browser and of its favourites
// and history lists: 44 points high, a thin line at its top.

#include <memory>

#include "platform/ui/View.h"

namespace quorlane {

class AlphaButton;

class WebToolbar {
 public:
  static constexpr double kHeight = 44;

  // A bar across the bottom of `view`, added to it.
  static std::shared_ptr<ui::View> addTo(ui::View& view);
  // A right-aligned text button near the bar's right end, added to it.
  static std::shared_ptr<AlphaButton> addTextButton(ui::View& toolbar, const std::string& title);
};

}  // namespace quorlane
