#pragma once
// The row of the signed-in profile: picture and name, or the name alone
// centred.

#include <string>

#include "platform/ui/TableViewCell.h"

namespace quorlane {

class FacebookProfileCell : public ui::TableViewCell {
 public:
  FacebookProfileCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
  const char* className() const override { return "FacebookProfileCell"; }

  static double preferredHeight() { return 60; }

  void layoutSubviews() override;
};

}  // namespace quorlane
