#include "screens/views/TopBar.h"

#include "platform/foundation/Localization.h"
#include "screens/controls/TopbarGraphicButton.h"
#include "screens/views/Palette.h"

namespace quorlane {

TopBar::TopBar(const ui::Rect& frame) : ui::View(frame) {
  setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleBottomMargin);
  setBackgroundColor(Palette::darkTopBar());
  printButton_ = ui::make<TopbarGraphicButton>(ui::Rect{frame.width() - 95, 6, 90, 32});
  printButton_->setAutoresizingMask(ui::autoresizing::FlexibleLeftMargin);
  printButton_->setTitle(localized("button.print"), ui::controlstate::Normal);
  addSubview(printButton_);
}

std::shared_ptr<TopbarGraphicButton> TopBar::replacePrintButton(const std::string& title,
                                                                std::function<void()> action) {
  printButton_->setHidden(true);
  auto button = ui::make<TopbarGraphicButton>(printButton_->frame());
  button->setAutoresizingMask(ui::autoresizing::FlexibleLeftMargin);
  button->setTitle(title, ui::controlstate::Normal);
  button->addTarget([action = std::move(action)](ui::Control&) { action(); }, ui::controlevent::TouchUpInside);
  addSubview(button);
  return button;
}

std::shared_ptr<TopBar> TopBar::topBarWithSuperview(ui::View& superview) {
  auto bar = ui::make<TopBar>(ui::Rect{0, 0, superview.width(), kHeight});
  superview.addSubview(bar);
  return bar;
}

}  // namespace quorlane
