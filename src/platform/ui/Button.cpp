/*
 * Shows a title label and an image view whose looks come from per-state tables. Each setter stores
 * or erases an entry, then refresh reads the tables for the current Control state and pushes the
 * result into the two subviews. Control state changes reach refresh through stateDidChange. Layout
 * then places the image first and the title after it, following the alignments and the edge
 * insets.
 */
#include "platform/ui/Button.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Painter.h"

namespace quorlane::ui {

namespace {
// A pressed system button fades its title to this strength.
constexpr double kSystemHighlightAlpha = 0.2;
}  // namespace

Button::Button(ButtonType type, const Rect& frame) : Control(frame), type_(type) {
  titleLabel_ = std::make_shared<Label>();
  titleLabel_->setFont(Font::systemFontOfSize(type == ButtonType::System ? 15 : 18));
  titleLabel_->setTextAlignment(TextAlignment::Center);
  imageView_ = std::make_shared<ImageView>();
  imageView_->setContentMode(ContentMode::Center);
  addSubview(imageView_);
  addSubview(titleLabel_);
  // Applies the Normal looks at once, since a fresh Control is enabled, unhighlighted and
  // unselected.
  refresh();
}

std::shared_ptr<Button> Button::buttonWithType(ButtonType type) { return std::make_shared<Button>(type); }

template <class T>
std::optional<T> Button::lookup(const std::map<ControlState, T>& table, ControlState state) {
  // Falls back only when the exact combination has no entry. With entries for Normal and Selected,
  // Selected|Highlighted answers the Selected entry and Highlighted|Disabled answers the Normal
  // one; an empty table answers nothing.
  if (auto it = table.find(state); it != table.end()) return it->second;
  // Selected-and-highlighted falls back to selected, then to normal.
  if (state & controlstate::Selected) {
    if (auto it = table.find(controlstate::Selected); it != table.end()) return it->second;
  }
  if (auto it = table.find(controlstate::Normal); it != table.end()) return it->second;
  return std::nullopt;
}

void Button::setTitle(std::optional<std::string> title, ControlState state) {
  if (title) titles_[state] = std::move(*title);
  else titles_.erase(state);
  refresh();
}

std::optional<std::string> Button::titleForState(ControlState state) const { return lookup(titles_, state); }

void Button::setTitleColor(std::optional<Color> color, ControlState state) {
  if (color) titleColors_[state] = *color;
  else titleColors_.erase(state);
  refresh();
}

Color Button::titleColorForState(ControlState state) const {
  // With a Normal colour of alpha 1, a pressed system button shows it at 1 × 0.2 = 0.2, unless a
  // Highlighted colour was set.
  if (auto c = lookup(titleColors_, state)) {
    // An explicit normal colour still dims when a system button is pressed.
    if (type_ == ButtonType::System && (state & controlstate::Highlighted) &&
        !titleColors_.count(controlstate::Highlighted)) {
      return c->withAlpha(c->alpha() * kSystemHighlightAlpha);
    }
    return *c;
  }
  // With no colour entry at all, system buttons follow the tint. Disabled gives half grey at half
  // alpha, and pressed gives the tint with its alpha replaced by 0.2. Custom buttons are white.
  if (type_ == ButtonType::System) {
    if (state & controlstate::Disabled) return Color::white(0.5, 0.5);
    Color tint = tintColor();
    return (state & controlstate::Highlighted) ? tint.withAlpha(kSystemHighlightAlpha) : tint;
  }
  return Color::whiteColor();
}

void Button::setImage(std::shared_ptr<const Image> image, ControlState state) {
  if (image) images_[state] = std::move(image);
  else images_.erase(state);
  refresh();
}

std::shared_ptr<const Image> Button::imageForState(ControlState state) const {
  return lookup(images_, state).value_or(nullptr);
}

void Button::setBackgroundImage(std::shared_ptr<const Image> image, ControlState state) {
  if (image) backgroundImages_[state] = std::move(image);
  else backgroundImages_.erase(state);
  refresh();
}

std::shared_ptr<const Image> Button::backgroundImageForState(ControlState state) const {
  return lookup(backgroundImages_, state).value_or(nullptr);
}

void Button::setTitleEdgeInsets(const EdgeInsets& insets) {
  titleInsets_ = insets;
  setNeedsLayout();
}
void Button::setImageEdgeInsets(const EdgeInsets& insets) {
  imageInsets_ = insets;
  setNeedsLayout();
}
void Button::setContentEdgeInsets(const EdgeInsets& insets) {
  contentInsets_ = insets;
  setNeedsLayout();
}
void Button::setContentHorizontalAlignment(ContentHorizontalAlignment alignment) {
  horizontalAlignment_ = alignment;
  setNeedsLayout();
}
void Button::setContentVerticalAlignment(ContentVerticalAlignment alignment) {
  verticalAlignment_ = alignment;
  setNeedsLayout();
}

void Button::stateDidChange() {
  refresh();
  Control::stateDidChange();
}

void Button::refresh() {
  ControlState s = state();
  titleLabel_->setText(titleForState(s).value_or(""));
  titleLabel_->setTextColor(titleColorForState(s));
  // An empty title hides the label, and layout also gives it zero size.
  titleLabel_->setHidden(titleLabel_->text().empty());
  imageView_->setImage(imageForState(s));
  imageView_->setHidden(!imageView_->image());
  // Custom buttons dim a pressed image to 0.6 only when no Highlighted image was set. A change to
  // adjustsImageWhenHighlighted shows at the next refresh.
  imageView_->setAlpha(type_ == ButtonType::Custom && adjustsImageWhenHighlighted_ && isHighlighted() &&
                               !images_.count(controlstate::Highlighted)
                           ? 0.6
                           : 1.0);
  setNeedsLayout();
}

void Button::layoutSubviews() {
  Rect content = bounds().inset(contentInsets_);
  Size imageSize = imageView_->image() ? imageView_->image()->size() : Size{};
  Size titleSize = titleLabel_->text().empty() ? Size{} : titleLabel_->sizeThatFits({0, 0});
  // The title gets what the content width leaves after the image and the title insets. For
  // example, width 100 with a 20-wide image gives 80, so a 120-wide title is cut to 80; a negative
  // room gives width 0.
  double titleRoom = content.width() - imageSize.width - titleInsets_.left - titleInsets_.right;
  titleSize.width = std::max(0.0, std::min(titleSize.width, titleRoom));
  double total = imageSize.width + titleSize.width;
  double x = content.minX();
  switch (horizontalAlignment_) {
    // Content 0-100, an image of 20 and a title of 50 give total 70 and x = 50 - 35 = 15, so the
    // image starts at 15 and the title at 35.
    case ContentHorizontalAlignment::Center: x = content.midX() - total / 2; break;
    case ContentHorizontalAlignment::Right: x = content.maxX() - total; break;
    case ContentHorizontalAlignment::Left:
    case ContentHorizontalAlignment::Fill: break;
  }
  auto top = [&](double h) {
    switch (verticalAlignment_) {
      case ContentVerticalAlignment::Top: return content.minY();
      case ContentVerticalAlignment::Bottom: return content.maxY() - h;
      case ContentVerticalAlignment::Center:
      case ContentVerticalAlignment::Fill: break;
    }
    return content.midY() - h / 2;
  };
  Rect imageRect{x, top(imageSize.height), imageSize.width, imageSize.height};
  // Edge insets move the title and image inside the content, as the
  // alignment places them.
  auto shift = [&](double lead, double trail) {
    // Left and Fill move a piece by its leading inset and Right moves it back by its trailing one.
    // Center moves it by half the difference, so left 10 and right 0 shift a centred title by 5.
    switch (horizontalAlignment_) {
      case ContentHorizontalAlignment::Left:
      case ContentHorizontalAlignment::Fill: return lead;
      case ContentHorizontalAlignment::Right: return -trail;
      case ContentHorizontalAlignment::Center: break;
    }
    return (lead - trail) / 2;
  };
  imageView_->setFrame(imageRect.offsetBy(shift(imageInsets_.left, imageInsets_.right),
                                          (imageInsets_.top - imageInsets_.bottom) / 2));
  // Vertical Fill stretches only the title to the content height; the image keeps its own height.
  double titleHeight = verticalAlignment_ == ContentVerticalAlignment::Fill ? content.height() : titleSize.height;
  Rect titleRect{x + imageSize.width, top(titleHeight), titleSize.width, titleHeight};
  // Horizontal Fill widens the title to all the room beside the image, and its text is then
  // centred, because Fill falls to Center when the text alignment is picked.
  if (horizontalAlignment_ == ContentHorizontalAlignment::Fill) titleRect.size.width = std::max(0.0, titleRoom);
  titleLabel_->setTextAlignment(horizontalAlignment_ == ContentHorizontalAlignment::Left ? TextAlignment::Left
                                : horizontalAlignment_ == ContentHorizontalAlignment::Right ? TextAlignment::Right
                                                                                            : TextAlignment::Center);
  titleLabel_->setFrame(titleRect.offsetBy(shift(titleInsets_.left, titleInsets_.right),
                                           (titleInsets_.top - titleInsets_.bottom) / 2));
}

// The offered size is ignored. The fit is the image and the title side by side plus the content
// insets, at least 30 high for system buttons and never smaller than the current background image;
// a 40×18 title alone on a system button gives 40×30.
Size Button::sizeThatFits(Size) const {
  Size imageSize = imageView_->image() ? imageView_->image()->size() : Size{};
  Size titleSize = titleLabel_->text().empty() ? Size{} : titleLabel_->sizeThatFits({0, 0});
  Size background;
  if (auto bg = backgroundImageForState(state())) background = bg->size();
  double w = imageSize.width + titleSize.width + contentInsets_.left + contentInsets_.right;
  double h = std::max(imageSize.height, titleSize.height) + contentInsets_.top + contentInsets_.bottom;
  if (type_ == ButtonType::System) h = std::max(h, 30.0);
  return {std::max(w, background.width), std::max(h, background.height)};
}

// Only the background image is painted here, since the title and the image are subviews.
void Button::draw(Painter& painter, const Rect& rect) {
  if (auto bg = backgroundImageForState(state())) painter.drawImage(*bg, rect);
}

std::string Button::displayText() const {
  if (auto title = currentTitle(); title && !title->empty()) return *title;
  return View::displayText();
}

}  // namespace quorlane::ui
