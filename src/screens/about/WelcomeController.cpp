#include "screens/about/WelcomeController.h"


#include "platform/foundation/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace quorlane {

namespace {
std::shared_ptr<ui::Label> cardLabel(const ui::Rect& frame, const std::string& text, ui::Font font) {
  auto label = ui::make<ui::Label>(frame);
  label->setText(text);
  label->setFont(std::move(font));
  label->setTextColor(ui::Color::blackColor());
  label->setBackgroundColor(ui::Color::clearColor());
  return label;
}
}  // namespace

void WelcomeController::showKorvellinWelcome() {
  auto& root = view();
  root->setBackgroundColor(ui::Color::white(0, 0.3));

  card_ = ui::make<ui::View>(
      ui::Rect{(root->width() - kCardWidth) / 2, (root->height() - kCardHeight) / 2, kCardWidth, kCardHeight});
  card_->setAutoresizingMask(ui::autoresizing::FlexibleLeftMargin | ui::autoresizing::FlexibleRightMargin |
                             ui::autoresizing::FlexibleTopMargin | ui::autoresizing::FlexibleBottomMargin);
  card_->setBackgroundColor(ui::Color::whiteColor());
  root->addSubview(card_);
  const double width = card_->width();

  okButton_ = ui::Button::buttonWithType(ui::ButtonType::System);
  okButton_->setFrame({(width - 200) / 2, card_->height() - 40, 200, 30});
  okButton_->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleTopMargin);
  okButton_->setTitle(localized("button.ok"), ui::controlstate::Normal);
  std::weak_ptr<ui::ViewController> weakSelf = shared();
  okButton_->addTarget(
      [weakSelf](ui::Control&) {
        if (auto self = std::static_pointer_cast<WelcomeController>(weakSelf.lock())) self->btnClose_Touched();
      },
      ui::controlevent::TouchUpInside);
  card_->addSubview(okButton_);

  auto icon = ui::make<ui::ImageView>(ui::Rect{10, 10, 57, 57});
  icon->setImage(ui::Image::imageNamed("kv_icon_57x57"));
  card_->addSubview(icon);
  card_->addSubview(cardLabel({80, 10, width - 90, 57}, "Print Korvellin\u2122", ui::Font::boldSystemFontOfSize(20)));

  auto welcome = cardLabel({20, 80, width - 40, 70}, localized("korvellin.welcome"), ui::Font::systemFontOfSize(17));
  welcome->setNumberOfLines(3);
  welcome->setTextAlignment(ui::TextAlignment::Center);
  welcome->setAdjustsFontSizeToFitWidth(true);
  card_->addSubview(welcome);

  auto reamImage = ui::Image::imageNamed("korvellin_color_copy_ream.jpg");
  ui::Size natural = reamImage ? reamImage->size() : ui::Size{};
  double reamWidth = natural.height > 0 ? natural.width * 170 / natural.height : 0;
  auto ream = ui::make<ui::ImageView>(ui::Rect{(width - reamWidth) / 2, welcome->bottom() + 10, reamWidth, 170});
  ream->setImage(reamImage);
  card_->addSubview(ream);

  auto footer = cardLabel({10, ream->bottom() + 15, width - 20, 20}, localized("korvellin.welcome-footer"),
                          ui::Font::systemFontOfSize(13));
  footer->setTextColor(ui::Color::grayColor());
  footer->setTextAlignment(ui::TextAlignment::Center);
  footer->setAdjustsFontSizeToFitWidth(true);
  card_->addSubview(footer);
}

void WelcomeController::btnClose_Touched() {
  // Kept alive until it has left its host.
  auto self = shared();
  willMoveToParentViewController(nullptr);
  view()->removeFromSuperview();
  removeFromParentViewController();
}

}  // namespace quorlane
