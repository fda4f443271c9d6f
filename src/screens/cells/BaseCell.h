#pragma once
// The application's table row with its drawn background.

#include <string>

#include "screens/cells/BaseCellNoBg.h"

namespace quorlane {

class BaseCell : public BaseCellNoBg {
 public:
  using BaseCellNoBg::BaseCellNoBg;
  const char* className() const override { return "BaseCell"; }

  void draw(ui::Painter& painter, const ui::Rect& rect) override;
};

}  // namespace quorlane
