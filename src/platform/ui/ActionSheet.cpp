/*
 * Builds the button list: the destructive button first, then the others, then cancel. When shown,
 * the list becomes an AlertModel handed to AlertPresenter, and the sheet keeps the returned id
 * until the presenter's dismiss callback clears it. That callback tells the delegate, and it skips
 * the click notice when the dismissal is programmatic.
 */
#include "platform/ui/ActionSheet.h"

#include "platform/foundation/Log.h"
#include "platform/ui/AlertPresenter.h"
#include "platform/ui/View.h"

namespace quorlane::ui {

ActionSheet::ActionSheet(std::optional<std::string> title, std::weak_ptr<ActionSheetDelegate> delegate,
                         std::optional<std::string> cancelButtonTitle, std::optional<std::string> destructiveButtonTitle,
                         std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), delegate_(std::move(delegate)) {
  if (destructiveButtonTitle) {
    // With "Delete", others "A" and "B", and a cancel button, the indices are Delete 0, A 1, B 2,
    // Cancel 3.
    destructiveIndex_ = 0;
    buttons_.push_back(std::move(*destructiveButtonTitle));
  }
  for (auto& b : otherButtonTitles) buttons_.push_back(std::move(b));
  if (cancelButtonTitle) {
    cancelIndex_ = int(buttons_.size());
    buttons_.push_back(std::move(*cancelButtonTitle));
  }
}

int ActionSheet::addButtonWithTitle(std::string title) {
  buttons_.push_back(std::move(title));
  // Buttons added later follow the cancel button, so cancel is no longer last.
  return int(buttons_.size()) - 1;
}

std::string ActionSheet::buttonTitleAtIndex(int index) const {
  // An out-of-range index gives an empty title.
  return index >= 0 && index < numberOfButtons() ? buttons_[size_t(index)] : std::string();
}

// The view is not used; the sheet has no anchor.
void ActionSheet::showInView(View*) { present(std::nullopt); }

void ActionSheet::showFromRect(const Rect& rect, View* view, bool) {
  // The rect goes through convertRectToView with a null target. Without a view it is used as
  // given.
  present(view ? view->convertRectToView(rect, nullptr) : rect);
}

void ActionSheet::present(std::optional<Rect> anchor) {
  // A nonzero id means the sheet is shown, so a second show is refused.
  if (alertId_) {
    QLOG_WARN("action sheet is already shown");
    return;
  }
  AlertModel model;
  model.title = title_;
  model.actionSheet = true;
  model.anchor = anchor;
  for (size_t i = 0; i < buttons_.size(); ++i) {
    // When one index is both cancel and destructive, the cancel style wins.
    AlertActionStyle style = int(i) == cancelIndex_        ? AlertActionStyle::Cancel
                             : int(i) == destructiveIndex_ ? AlertActionStyle::Destructive
                                                           : AlertActionStyle::Default;
    model.buttons.push_back({buttons_[i], style});
  }
  // The closure holds the sheet strongly, keeping it alive until the alert is dismissed.
  auto self = shared_from_this();
  model.onDismiss = [self](int index) {
    self->alertId_ = 0;
    auto delegate = self->delegate_.lock();
    if (!delegate) return;
    // A click is reported only for a dismissal that is not programmatic and has a nonnegative
    // index. didDismiss is always reported while a delegate exists.
    if (!self->dismissingByProgram_ && index >= 0) delegate->actionSheet_clickedButtonAtIndex(*self, index);
    delegate->actionSheet_didDismissWithButtonIndex(*self, index);
  };
  alertId_ = AlertPresenter::shared().present(std::move(model));
}

void ActionSheet::dismissWithClickedButtonIndex(int index, bool) {
  if (!alertId_) {
    QLOG_WARN("action sheet is not shown; nothing to dismiss");
    return;
  }
  // The flag is true only during the dismiss call, so it suppresses the click notice only when
  // onDismiss runs inside that call.
  dismissingByProgram_ = true;
  AlertPresenter::shared().dismiss(alertId_, index);
  dismissingByProgram_ = false;
}

}  // namespace quorlane::ui
