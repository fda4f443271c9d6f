#include "screens/online/DomainButton.h"

#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "screens/online/OnlineForm.h"

namespace quorlane {

namespace {
constexpr double kInset = 5;
constexpr double kArrowSize = 12;
}  // namespace

DomainButton::DomainButton(const ui::Rect& frame) : RoundRectButton(frame) {
  domainLabel_ = ui::make<ui::Label>(ui::Rect{kInset, kInset, width(), 16});
  domainLabel_->setFont(ui::Font::systemFontOfSize(14));
  domainLabel_->setTextAlignment(ui::TextAlignment::Left);
  domainLabel_->setBackgroundColor(ui::Color::clearColor());
  domainLabel_->setAutoresizingMask(ui::autoresizing::FlexibleWidth);
  addSubview(domainLabel_);

  addressLabel_ = ui::make<ui::Label>(ui::Rect{kInset, domainLabel_->frame().maxY() + 2, width(), 14});
  addressLabel_->setFont(ui::Font::systemFontOfSize(12));
  addressLabel_->setTextAlignment(ui::TextAlignment::Left);
  addressLabel_->setTextColor(ui::Color::rgb255(0, 120, 255));
  addressLabel_->setBackgroundColor(ui::Color::clearColor());
  addressLabel_->setAutoresizingMask(ui::autoresizing::FlexibleWidth);
  addSubview(addressLabel_);

  arrow_ = ui::make<ui::ImageView>();
  arrow_->setImage(ui::Image::imageNamed("black_arrow_right"));
  addSubview(arrow_);
}

void DomainButton::showPrintingDomain(bool businessAware) {
  domainLabel_->setText(OnlineForm::printingDomainTitle(businessAware));
  addressLabel_->setText(OnlineForm::printingDomain());
}

void DomainButton::layoutSubviews() {
  RoundRectButton::layoutSubviews();
  arrow_->setFrame({width() - kInset - kArrowSize, (height() - kArrowSize) / 2, kArrowSize, kArrowSize});
}

}  // namespace quorlane
