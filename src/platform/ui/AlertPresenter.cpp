/*
 * Keeps a queue of alerts, of which only the front one is on screen, built by showFront() as an
 * overlay view in the key window. present() appends and draws only when the new entry is alone and
 * no overlay exists. dismiss() removes an entry, tears down the overlay if that entry was in
 * front, runs its onDismiss callback, then draws the next one. A non-null overlay_ means the front
 * entry is displayed; press() and fill() act on that front entry.
 */
#include "platform/ui/AlertPresenter.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

namespace quorlane::ui {

namespace {
// Widths and heights are in window points.
constexpr double kAlertWidth = 270;
constexpr double kSheetPopoverWidth = 300;
constexpr double kPadding = 16;
constexpr double kButtonHeight = 44;
constexpr double kSheetButtonHeight = 57;
constexpr double kFieldHeight = 30;
const Color kBoxColor = Color::white(0.97);
const Color kLineColor = Color::white(0.8);

// Sizes the label to its wrapped text at `width`; the caller sets the final y.
std::shared_ptr<Label> multiline(const std::string& text, const Font& font, double width) {
  auto label = std::make_shared<Label>();
  label->setText(text);
  label->setFont(font);
  label->setNumberOfLines(0);
  label->setTextAlignment(TextAlignment::Center);
  Size s = label->sizeThatFits({width, 0});
  label->setFrame({kPadding, 0, width, s.height});
  return label;
}
}  // namespace

AlertPresenter& AlertPresenter::shared() {
  // Allocated once and never freed, so the reference stays valid until the program exits.
  static auto* presenter = new AlertPresenter;
  return *presenter;
}

uint64_t AlertPresenter::present(AlertModel model) {
  // Ids start at 1, so callers can use 0 to mean "not shown".
  uint64_t id = nextId_++;
  shown_.push_back({id, std::move(model)});
  if (shown_.size() == 1 && !overlay_) showFront();
  return id;
}

bool AlertPresenter::isPresented(uint64_t id) const {
  return std::any_of(shown_.begin(), shown_.end(), [&](auto& e) { return e.id == id; });
}

void AlertPresenter::setMessage(uint64_t id, std::optional<std::string> message) {
  auto it = std::find_if(shown_.begin(), shown_.end(), [&](auto& e) { return e.id == id; });
  // An unknown id or an unchanged message returns early and avoids a rebuild.
  if (it == shown_.end() || it->model.message == message) return;
  it->model.message = std::move(message);
  // A queued entry only needs the new text stored; the front one is redrawn from scratch.
  if (it != shown_.begin() || !overlay_) return;
  hideOverlay();
  showFront();
}

const AlertModel* AlertPresenter::current() const { return shown_.empty() ? nullptr : &shown_.front().model; }

bool AlertPresenter::dismiss(uint64_t id, int buttonIndex) {
  auto it = std::find_if(shown_.begin(), shown_.end(), [&](auto& e) { return e.id == id; });
  if (it == shown_.end()) {
    QLOG_WARN("alert {} is not shown; ignoring its dismissal", id);
    return false;
  }
  bool front = it == shown_.begin();
  // The model is moved out before erase so its callback outlives the entry. If the callback
  // presents a new alert, present() shows it at once (overlay_ is null by then), and the check
  // below then skips a second showFront.
  AlertModel model = std::move(it->model);
  shown_.erase(it);
  if (front) hideOverlay();
  if (model.onDismiss) model.onDismiss(buttonIndex);
  if (!overlay_ && !shown_.empty()) showFront();
  return true;
}

bool AlertPresenter::press(int index) {
  const AlertModel* model = current();
  if (!model || index < 0 || index >= int(model->buttons.size())) return false;
  return dismiss(currentId(), index);
}

bool AlertPresenter::press(const std::string& title) {
  const AlertModel* model = current();
  if (!model) return false;
  for (size_t i = 0; i < model->buttons.size(); ++i) {
    // The first button with a matching title wins.
    if (model->buttons[i].title == title) return press(int(i));
  }
  return false;
}

bool AlertPresenter::fill(int index, const std::string& text) {
  const AlertModel* model = current();
  if (!model || index < 0 || index >= int(model->textFields.size())) return false;
  model->textFields[size_t(index)]->setText(text);
  // Fires EditingChanged as if the text had been typed, so listeners see it.
  model->textFields[size_t(index)]->sendActionsForControlEvents(controlevent::EditingChanged);
  return true;
}

void AlertPresenter::reset() {
  // No onDismiss callback runs for the dropped entries.
  shown_.clear();
  hideOverlay();
}

void AlertPresenter::hideOverlay() {
  if (!overlay_) return;
  // overlay_ is cleared before the view is removed.
  auto overlay = std::move(overlay_);
  overlay->removeFromSuperview();
}

void AlertPresenter::showFront() {
  Window* window = Application::shared().keyWindow();
  // Without a key window nothing is drawn, but the entry stays queued.
  if (shown_.empty() || !window) return;
  const AlertModel& model = shown_.front().model;
  uint64_t id = shown_.front().id;
  Rect wb = window->bounds();
  bool tablet = Device::current().userInterfaceIdiom() == UserInterfaceIdiom::Pad;
  bool popover = model.actionSheet && tablet && model.anchor;
  // A full-width sheet leaves 8 points on each side. In a 375-wide window the box is 359 wide with
  // an inner width of 327; an alert's box is 270 wide with an inner width of 238.
  double boxWidth = model.actionSheet ? (popover ? kSheetPopoverWidth : wb.width() - 16) : kAlertWidth;
  double inner = boxWidth - 2 * kPadding;

  overlay_ = std::make_shared<View>(wb);
  overlay_->setAutoresizingMask(autoresizing::FlexibleWidth | autoresizing::FlexibleHeight);
  overlay_->setBackgroundColor(Color::blackColor().withAlpha(popover ? 0.1 : 0.4));
  overlay_->setAccessibilityIdentifier("alert");
  auto box = std::make_shared<View>();
  box->setBackgroundColor(kBoxColor);
  box->layer().setCornerRadius(13);
  box->setClipsToBounds(true);

  double y = kPadding;
  if (model.title) {
    auto title = multiline(*model.title, Font::boldSystemFontOfSize(model.actionSheet ? 13 : 17), inner);
    title->setFrame({kPadding, y, inner, title->height()});
    box->addSubview(title);
    y += title->height() + 4;
  }
  if (model.message) {
    auto message = multiline(*model.message, Font::systemFontOfSize(13), inner);
    message->setFrame({kPadding, y, inner, message->height()});
    box->addSubview(message);
    y += message->height() + 4;
  }
  for (auto& field : model.textFields) {
    y += 4;
    field->setFrame({kPadding, y, inner, kFieldHeight});
    if (field->borderStyle() == TextBorderStyle::None) field->setBorderStyle(TextBorderStyle::Line);
    box->addSubview(field);
    y += kFieldHeight;
  }
  // With any content, adding 12 to the trailing 4 gives 16 points above the buttons. With none,
  // subtracting 16 cancels the top padding, so the buttons start at 0.
  y += model.title || model.message || !model.textFields.empty() ? kPadding - 4 : -kPadding;

  double buttonHeight = model.actionSheet ? kSheetButtonHeight : kButtonHeight;
  // Exactly two alert buttons sit side by side at half width each; otherwise buttons are stacked.
  bool sideBySide = !model.actionSheet && model.buttons.size() == 2;
  for (size_t i = 0; i < model.buttons.size(); ++i) {
    const AlertButton& action = model.buttons[i];
    auto button = Button::buttonWithType(ButtonType::System);
    button->setTitle(action.title, controlstate::Normal);
    button->titleLabel()->setFont(action.style == AlertActionStyle::Cancel ? Font::boldSystemFontOfSize(17)
                                                                         : Font::systemFontOfSize(17));
    if (action.style == AlertActionStyle::Destructive) button->setTitleColor(Color::rgb255(255, 59, 48), controlstate::Normal);
    Rect frame = sideBySide ? Rect{boxWidth / 2 * double(i), y, boxWidth / 2, buttonHeight}
                            : Rect{0, y + buttonHeight * double(i), boxWidth, buttonHeight};
    button->setFrame(frame);
    auto line = std::make_shared<View>(Rect{frame.minX(), frame.minY(), frame.width(), 0.5});
    line->setBackgroundColor(kLineColor);
    box->addSubview(line);
    if (sideBySide && i == 1) {
      auto divider = std::make_shared<View>(Rect{frame.minX(), frame.minY(), 0.5, frame.height()});
      divider->setBackgroundColor(kLineColor);
      box->addSubview(divider);
    }
    int index = int(i);
    // The closure captures this entry's id, so a tap dismisses this alert even if others are
    // queued.
    button->addTarget([this, id, index](Control&) { dismiss(id, index); }, controlevent::TouchUpInside);
    box->addSubview(button);
  }
  // Example: a title 20 high plus two buttons gives y = 16 + 24 + 12 = 52 and a height of 52 + 44
  // = 96.
  double height = y + (sideBySide ? buttonHeight : buttonHeight * double(model.buttons.size()));
  Rect boxFrame;
  if (popover) {
    Rect a = *model.anchor;
    // The box is centred on the anchor, but kept at least 8 points from either window edge.
    double x = std::clamp(a.midX() - boxWidth / 2, 8.0, wb.width() - boxWidth - 8);
    // The box goes below the anchor if it fits there, otherwise above it, but never above y = 8.
    double top = a.maxY() + 8 + height <= wb.height() ? a.maxY() + 8 : std::max(8.0, a.minY() - 8 - height);
    boxFrame = {x, top, boxWidth, height};
  } else if (model.actionSheet) {
    // The sheet sits 8 points above the bottom safe-area inset.
    boxFrame = {8, wb.height() - height - 8 - window->windowSafeAreaInsets().bottom, boxWidth, height};
    box->setAutoresizingMask(autoresizing::FlexibleWidth | autoresizing::FlexibleTopMargin);
  } else {
    boxFrame = {(wb.width() - boxWidth) / 2, (wb.height() - height) / 2, boxWidth, height};
    box->setAutoresizingMask(autoresizing::FlexibleLeftMargin | autoresizing::FlexibleRightMargin |
                             autoresizing::FlexibleTopMargin | autoresizing::FlexibleBottomMargin);
  }
  box->setFrame(boxFrame);
  overlay_->addSubview(box);
  window->addOverlay(overlay_);
  // The first text field takes focus so the user can type straight away.
  if (!model.textFields.empty()) model.textFields.front()->becomeFirstResponder();
}

}  // namespace quorlane::ui
