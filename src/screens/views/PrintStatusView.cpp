/*
 * Builds a dimmed overlay holding a centred white box with a status label, a page counter, a
 * hidden progress bar and Cancel, and updates it from the print manager's calls.
 * setStartedWithType resets the box and decides whether the bar may appear, setPage fills the
 * counter, and setFinished or setError mark the job ended. Every status text goes through
 * showStatus, which requests layout, and layoutSubviews then grows the box for wrapped text. Byte
 * progress arrives as "SETPRINTPROGRESS" notifications, whose handler hops to the main thread
 * before moving the bar.
 */
#include "screens/views/PrintStatusView.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "core/Globals.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "printing/manager/PrintManager.h"

namespace quorlane {

namespace {
constexpr double kBoxWidth = 300;
// The box's height with a status of one line.
constexpr double kBoxHeight = 110;
constexpr double kCounterWidth = 110;
constexpr double kTextTop = 10;
constexpr double kTextLineHeight = 20;
constexpr double kTextInset = 10;
// What the box leaves free of the screen when a long text makes it grow.
constexpr double kScreenMargin = 10;

// Printer types whose senders report byte progress.
bool typeShowsProgress(int32_t type) { return type == 1 || type == 4 || type == 6; }
}  // namespace

// Starts at 500 by 500 so that build() has bounds to centre the box in; showInView later sizes the
// overlay to the host.
PrintStatusView::PrintStatusView() : ui::View(ui::Rect{0, 0, 500, 500}) { build(); }

void PrintStatusView::build() {
  using namespace ui;
  setBackgroundColor(Color::white(0, 0.5));
  setAutoresizingMask(autoresizing::FlexibleWidth | autoresizing::FlexibleHeight);

  box_ = std::make_shared<View>(Rect{(width() - kBoxWidth) / 2, (height() - kBoxHeight) / 2, kBoxWidth, kBoxHeight});
  box_->setBackgroundColor(Color::whiteColor());
  box_->setAutoresizingMask(autoresizing::FlexibleLeftMargin | autoresizing::FlexibleRightMargin |
                            autoresizing::FlexibleTopMargin | autoresizing::FlexibleBottomMargin);
  box_->layer().setShadowColor(Color::blackColor());
  box_->layer().setShadowOffset({2, 2});
  box_->layer().setShadowOpacity(0.8);
  addSubview(box_);

  textLabel_ = std::make_shared<Label>(Rect{0, kTextTop, kBoxWidth, kTextLineHeight});
  textLabel_->setBackgroundColor(Color::clearColor());
  textLabel_->setTextAlignment(TextAlignment::Center);
  // A failure names a file and why it failed: the whole text shows, wrapped.
  textLabel_->setNumberOfLines(0);
  textLabel_->setLineBreakMode(LineBreakMode::WordWrap);
  box_->addSubview(textLabel_);

  // The counter, the bar and Cancel sit below the text; layoutSubviews shifts all three when the
  // text grows.
  progressLabel_ = std::make_shared<Label>(Rect{0, 35, kCounterWidth, 20});
  progressLabel_->setFont(Font::systemFontOfSize(15));
  progressLabel_->setBackgroundColor(Color::clearColor());
  progressLabel_->setTextAlignment(TextAlignment::Right);
  box_->addSubview(progressLabel_);

  auto counter = progressLabel_->frame();
  // From the counter frame {0, 35, 110, 20}: the bar starts at x 120, y 42, and is 300 - 110 - 50
  // = 140 wide and 8 high.
  progressView_ = make<CustomProgressView>(
      Rect{counter.maxX() + 10, counter.minY() + 7, kBoxWidth - counter.maxX() - 50, counter.height() - 12});
  progressView_->setHidden(true);
  box_->addSubview(progressView_);

  cancelButton_ = Button::buttonWithType(ButtonType::System);
  cancelButton_->setFrame({110, 55, 80, 30});
  cancelButton_->setTitle(localized("button.cancel"), controlstate::Normal);
  cancelButton_->addTarget([this](Control&) { cancelBtn_Touched(); }, controlevent::TouchUpInside);
  box_->addSubview(cancelButton_);

  // The handler holds the bar weakly: the view may go while a sender still posts.
  std::weak_ptr<CustomProgressView> bar = progressView_;
  progressObserver_ = NotificationCenter::defaultCenter().addObserver(
      "SETPRINTPROGRESS", nullptr, [bar](const Notification& note) {
        auto entry = note.userInfo.find("progress");
        // A note without "progress", or one whose value real() cannot give as a number, leaves the
        // bar as it is.
        if (entry == note.userInfo.end()) return;
        auto progress = entry->second.real();
        if (!progress) return;
        // The value is copied into the block, which runs on the main thread and does nothing if
        // the bar is already gone.
        dispatch::main([bar, value = *progress] {
          if (auto view = bar.lock()) view->setProgress(value);
        });
      });
}

void PrintStatusView::layoutSubviews() {
  // A status of one line spans the box's width. A longer one wraps inside
  // a margin, growing the box downwards by the lines it needs beyond the
  // first, as far as the screen allows; everything under it moves with it.
  const double oneLine = std::ceil(textLabel_->font().lineHeight());
  // The text counts as wrapping when, at the full 300-point width, it needs more than one line of
  // the label's font.
  const bool wraps = textLabel_->sizeThatFits({kBoxWidth, 0}).height > oneLine;
  const double inset = wraps ? kTextInset : 0;
  const double textWidth = kBoxWidth - 2 * inset;
  const double wanted =
      wraps ? std::max(kTextLineHeight, textLabel_->sizeThatFits({textWidth, 0}).height) : kTextLineHeight;
  const double room = std::max(kBoxHeight, height() - 2 * kScreenMargin);
  // Both terms are at least zero. Example: wanted 62 on a 300-high overlay gives room 280 and
  // grown min(42, 170) = 42, so the box is 152 high; on a 150-high overlay, room is 130 and grown
  // is capped at 20.
  const double grown = std::min(wanted - kTextLineHeight, room - kBoxHeight);
  // This is the change since the last pass, measured from the label's current height, so repeated
  // layouts do not move the lower views twice; going back to one line gives a negative shift that
  // moves them back up.
  const double shift = grown - (textLabel_->height() - kTextLineHeight);
  textLabel_->setFrame({inset, kTextTop, textWidth, kTextLineHeight + grown});
  for (const std::shared_ptr<ui::View>& below :
       std::initializer_list<std::shared_ptr<ui::View>>{progressLabel_, progressView_, cancelButton_}) {
    auto frame = below->frame();
    below->setFrame({frame.minX(), frame.minY() + shift, frame.width(), frame.height()});
  }
  const double boxHeight = kBoxHeight + grown;
  box_->setFrame({(width() - kBoxWidth) / 2, (height() - boxHeight) / 2, kBoxWidth, boxHeight});
}

void PrintStatusView::showStatus(const std::string& text) {
  textLabel_->setText(text);
  setNeedsLayout();
}

void PrintStatusView::showInView(ui::View& host) {
  setFrame({0, 0, host.bounds().width(), host.bounds().height()});
  host.addSubview(shared());
}

void PrintStatusView::setStartedWithType(int32_t type, int32_t /*technology*/) {
  // Type 6 reads as processing, type 1 as printing, and any other type as sending.
  const char* key = type == 6 ? "status.processing" : type == 1 ? "status.printing" : "status.sending";
  showStatus(localized(key));
  setEnded(false);
  progressLabel_->setText("");
  progressView_->setHidden(true);
  progressView_->setProgress(0);
  // Types 1, 4 and 6 get the 110-wide right-aligned counter beside the bar; the others get a
  // counter centred across the whole box, with no bar.
  showProgress_ = typeShowsProgress(type);
  auto frame = progressLabel_->frame();
  if (showProgress_) {
    progressLabel_->setFrame({frame.minX(), frame.minY(), kCounterWidth, frame.height()});
    progressLabel_->setTextAlignment(ui::TextAlignment::Right);
  } else {
    progressLabel_->setFrame({frame.minX(), frame.minY(), box_->width(), frame.height()});
    progressLabel_->setTextAlignment(ui::TextAlignment::Center);
  }
}

void PrintStatusView::setPage(int64_t page, int64_t count) {
  progressLabel_->setText(fmt::format("{} {}/{}", localized("status.page"), page, count));
  // The bar appears only once a page is reported, and only for progress types.
  progressView_->setHidden(!showProgress_);
}

void PrintStatusView::setFinished(int32_t type) {
  // Types 1, 4 and 7 count as complete; the others only report that the job was sent.
  bool complete = type == 1 || type == 4 || type == 7;
  showStatus(localized(complete ? "status.complete" : "status.job-sent"));
  setEnded(true);
  progressLabel_->setText("");
  progressView_->setHidden(true);
}

void PrintStatusView::setError(const std::string& text) {
  showStatus(text);
  setEnded(true);
}

void PrintStatusView::setEnded(bool ended) {
  ended_ = ended;
  cancelButton_->setEnabled(!ended);
}

void PrintStatusView::setText(const std::string& text) { showStatus(text); }

void PrintStatusView::cancelBtn_Touched() {
  // How the job ended stays readable.
  if (ended_) return;
  showStatus(localized("status.stopping"));
  // The manager is looked up on each tap; if none is set, only the stopping text appears.
  if (auto manager = globals().printManager) manager->printStatusView_Cancel();
}

}  // namespace quorlane
