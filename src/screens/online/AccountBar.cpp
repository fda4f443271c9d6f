#include "screens/online/AccountBar.h"

#include "platform/ui/TableView.h"
#include "screens/controls/AlphaButton.h"
#include "screens/views/Palette.h"

namespace quorlane {

std::shared_ptr<AlphaButton> AccountBar::addToView(ui::View& view, ui::TableView& table, std::function<void()> action) {
  double width = view.width();
  view.setBackgroundColor(Palette::background());
  table.setBackgroundColor(Palette::background());
  table.setTableFooterView(ui::make<ui::View>());

  auto button = ui::make<AlphaButton>(ui::Rect{0, 0, width, kHeight});
  button->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleBottomMargin);
  button->setTitleColor(ui::Color::blackColor(), ui::controlstate::Normal);
  button->addTarget([action = std::move(action)](ui::Control&) { action(); }, ui::controlevent::TouchUpInside);
  view.addSubview(button);

  auto line = ui::make<ui::View>(ui::Rect{0, kHeight, width, 1});
  line->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleBottomMargin);
  line->setBackgroundColor(ui::Color::grayColor());
  view.addSubview(line);

  ui::Rect frame = table.frame();
  table.setFrame({frame.x(), frame.y() + kHeight + 1, frame.width(), frame.height() - kHeight - 1});
  return button;
}

}  // namespace quorlane
