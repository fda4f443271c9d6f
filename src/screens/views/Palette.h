/*
 * Static accessors that return fixed colours built from 0–255 RGB components; each call builds a
 * new value, so there is no shared state to set up.
 */
#pragma once
// The colours the screens share.

#include "platform/ui/Color.h"

namespace quorlane {

class Palette {
 public:
  // Screen and table background.
  static ui::Color background() { return ui::Color::rgb255(241, 243, 247); }
  static ui::Color cellSelection() { return ui::Color::rgb255(160, 187, 223); }
  static ui::Color darkTopBar() { return ui::Color::rgb255(62, 73, 88); }
  // Paired with sectionHeaderText in TableHeaderView for the header fill and its title.
  static ui::Color sectionHeader() { return ui::Color::rgb255(174, 180, 187); }
  static ui::Color sectionHeaderText() { return ui::Color::rgb255(63, 75, 92); }
  static ui::Color accentBlue() { return ui::Color::rgb255(0, 122, 255); }
  static ui::Color settingsTitle() { return ui::Color::rgb255(43, 88, 122); }
};

}  // namespace quorlane
