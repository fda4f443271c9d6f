#pragma once
// A row of the main menu: icon and title side by side, or on a tablet held
// upright the icon above a smaller title.

#include <string>

#include "platform/ui/TableViewCell.h"

namespace quorlane {

class MainMenuCell : public ui::TableViewCell {
 public:
  MainMenuCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
  const char* className() const override { return "MainMenuCell"; }

  static double preferredHeight();

  void layoutSubviews() override;
};

}  // namespace quorlane
