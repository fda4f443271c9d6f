#include "sources/web/WebToolbar.h"

#include "screens/controls/AlphaButton.h"

namespace quorlane {

std::shared_ptr<ui::View> WebToolbar::addTo(ui::View& view) {
  auto toolbar = ui::make<ui::View>(ui::Rect{0, view.height() - kHeight, view.width(), kHeight});
  toolbar->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleTopMargin);
  toolbar->setBackgroundColor(ui::Color::rgb255(240, 240, 240, 0.95));
  view.addSubview(toolbar);
  auto line = ui::make<ui::View>(ui::Rect{0, 0, toolbar->width(), 1});
  line->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleBottomMargin);
  line->setBackgroundColor(ui::Color::rgb255(210, 210, 210));
  toolbar->addSubview(line);
  return toolbar;
}

std::shared_ptr<AlphaButton> WebToolbar::addTextButton(ui::View& toolbar, const std::string& title) {
  auto button = ui::make<AlphaButton>(ui::Rect{toolbar.width() - 100, 0, 80, kHeight});
  button->setAutoresizingMask(ui::autoresizing::FlexibleLeftMargin);
  button->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Right);
  button->setTitle(title, ui::controlstate::Normal);
  toolbar.addSubview(button);
  return button;
}

}  // namespace quorlane
