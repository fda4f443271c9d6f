/*
 * Builds the promo compose screen in viewDidLoad. It has a text field with a placeholder, a card
 * with the app icon, name and share message, and a right-aligned post button. The button guards
 * against double taps, disables itself and calls startPost, which each subclass provides.
 * postFailed re-enables the button, and finishPost clears the posting state and dismisses the
 * modal screen.
 */
#include "app/promo/PromoController.h"

#include "core/ModalPresenter.h"
#include "core/analytics/VNTAnalytics.h"
#include "platform/foundation/Localization.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"
#include "screens/about/InfoScreens.h"
#include "screens/about/ProductSite.h"
#include "screens/containers/DeviceTraits.h"
#include "screens/controls/RoundRectButton.h"

namespace quorlane {

namespace {
const ui::Color kBackground = ui::Color::rgb255(241, 243, 247);
}

// Returns an empty string before the text view exists.
std::string PromoController::text() const { return textView_ ? textView_->text() : std::string(); }

std::string PromoController::link() { return ProductSite::downloadUrl(); }

std::string PromoController::shareMessage() { return localized("share.message"); }

std::string PromoController::shareText() { return localized("share.text"); }

void PromoController::viewDidLoad() {
  CustomViewController::viewDidLoad();
  VNTAnalytics::log("share_with_friends");
  auto& root = view();
  root->setBackgroundColor(kBackground);
  const bool tablet = DeviceTraits::isTablet();
  // Tablet example: a 768-wide root gives a 568-wide column starting at 100. On a phone the margin
  // is 10.
  const double margin = tablet ? 100 : 10;
  const double top = tablet ? 50 : 10;
  const double width = root->width() - 2 * margin;

  auto input = ui::make<ui::View>(ui::Rect{margin, top, width, 45});
  input->setAutoresizingMask(ui::autoresizing::FlexibleWidth);
  input->setBackgroundColor(ui::Color::clearColor());
  root->addSubview(input);

  // The text view is inset 6 top and bottom and leaves 20 free on the right of the 45-high input
  // area.
  textView_ = ui::make<ui::TextView>(ui::Rect{0, 6, input->width() - 20, input->height() - 12});
  // As delegate, the controller receives textViewDidChange and uses it to toggle the placeholder.
  textView_->setDelegate(std::static_pointer_cast<PromoController>(shared()));
  textView_->setAutoresizingMask(ui::autoresizing::FlexibleWidth);
  textView_->setBackgroundColor(kBackground);
  textView_->setTextColor(ui::Color::darkGrayColor());
  textView_->setFont(ui::Font::systemFontOfSize(17));
  textView_->setEditable(true);
  input->addSubview(textView_);

  // The placeholder is a subview of the text view, so it scrolls and resizes with it.
  placeholderLabel_ = ui::make<ui::Label>(ui::Rect{4, 3, textView_->width(), textView_->height()});
  placeholderLabel_->setText(kPlaceholder);
  placeholderLabel_->setBackgroundColor(ui::Color::clearColor());
  placeholderLabel_->setTextColor(ui::Color::lightGrayColor());
  textView_->addSubview(placeholderLabel_);

  // The card sits 5 below the input area.
  auto card = ui::make<ui::View>(ui::Rect{margin, input->frame().maxY() + 5, width, 80});
  card->setAutoresizingMask(ui::autoresizing::FlexibleWidth);
  card->setBackgroundColor(ui::Color::whiteColor());
  card->layer().setCornerRadius(5);
  card->layer().setBorderWidth(1);
  card->layer().setBorderColor(ui::Color::lightGrayColor());
  root->addSubview(card);

  iconImageView_ = ui::make<ui::ImageView>(ui::Rect{5, 10, 60, 60});
  iconImageView_->setImage(ui::Image::imageNamed("icon-120"));
  card->addSubview(iconImageView_);

  // Text in the card starts 70 from its left: the 60-wide icon plus 10.
  const double textX = iconImageView_->width() + 10;
  titleLabel_ = ui::make<ui::Label>(ui::Rect{textX, 10, 200, 20});
  titleLabel_->setAutoresizingMask(ui::autoresizing::FlexibleWidth);
  titleLabel_->setText(appName());
  titleLabel_->setFont(ui::Font::boldSystemFontOfSize(15));
  card->addSubview(titleLabel_);

  descriptionLabel_ = ui::make<ui::Label>(ui::Rect{textX, 11, card->width() - 75, 80});
  descriptionLabel_->setTextColor(ui::Color::darkGrayColor());
  descriptionLabel_->setBackgroundColor(ui::Color::clearColor());
  descriptionLabel_->setLineBreakMode(ui::LineBreakMode::WordWrap);
  descriptionLabel_->setNumberOfLines(0);
  descriptionLabel_->setText(shareMessage());
  descriptionLabel_->setFont(ui::Font::systemFontOfSize(14));
  card->addSubview(descriptionLabel_);

  // Right-aligned 6 below the card. Its flexible left margin keeps it on the right when the width
  // changes.
  postButton_ = ui::make<RoundRectButton>(ui::Rect{root->width() - 100 - margin, card->frame().maxY() + 6, 100, 38});
  postButton_->setAutoresizingMask(ui::autoresizing::FlexibleLeftMargin);
  postButton_->setTitle(localized("share.post"), ui::controlstate::Normal);
  std::weak_ptr<PromoController> weak = std::static_pointer_cast<PromoController>(shared());
  postButton_->addTarget(
      [weak](ui::Control&) {
        if (auto self = weak.lock()) self->btnAction_Touched();
      },
      ui::controlevent::TouchUpInside);
  root->addSubview(postButton_);
}

void PromoController::viewDidAppear(bool animated) {
  CustomViewController::viewDidAppear(animated);
  // Only a view in the window can take the keyboard, so this waits for the screen to be on it.
  textView_->becomeFirstResponder();
}

void PromoController::textViewDidChange(ui::TextView& textView) {
  // The placeholder shows only while the text is empty.
  placeholderLabel_->setHidden(!textView.text().empty());
}

void PromoController::btnAction_Touched() {
  // Ignores repeated taps until postFailed or finishPost clears the flag.
  if (posting_) return;
  posting_ = true;
  postButton_->setEnabled(false);
  // The keyboard is dismissed before the post starts.
  textView_->resignFirstResponder();
  startPost();
}

void PromoController::postFailed() {
  posting_ = false;
  // The button becomes enabled again so the user can retry.
  postButton_->setEnabled(true);
}

void PromoController::show() { InfoScreens::present(shared()); }

void PromoController::finishPost() {
  posting_ = false;
  // Does nothing when there is no shared presenter.
  if (auto presenter = ModalPresenter::shared()) presenter->dismissModalShowing(*this);
}

}  // namespace quorlane
