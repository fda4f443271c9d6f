#include "screens/cells/BaseCell.h"

#include "platform/ui/Painter.h"

namespace quorlane {

void BaseCell::draw(ui::Painter& painter, const ui::Rect& rect) {
  // The background goes first: the row's accessory and separator are drawn
  // by the row itself and must stay on top of it.
  if (auto background = ui::Image::imageNamed("cell_bg")) painter.drawImage(*background, rect);
  BaseCellNoBg::draw(painter, rect);
}

}  // namespace quorlane
