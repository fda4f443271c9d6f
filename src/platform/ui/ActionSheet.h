/*
 * Declares the action sheet and its delegate. The sheet holds its titles and the cancel and
 * destructive indices, and turns them into an alert when shown. The delegate is held weakly, so a
 * delegate that is gone gets nothing. Showing calls shared_from_this, so the sheet must already be
 * owned by a shared_ptr.
 */
#pragma once
// The old-style action sheet: buttons over a cancel button, shown at the
// bottom of a phone or next to a rectangle on a tablet.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"

namespace quorlane::ui {

class ActionSheet;
class View;

// Every callback defaults to doing nothing, so a delegate overrides only what it needs.
class ActionSheetDelegate {
 public:
  virtual ~ActionSheetDelegate() = default;
  virtual void actionSheet_clickedButtonAtIndex(ActionSheet&, int /*buttonIndex*/) {}
  virtual void actionSheet_didDismissWithButtonIndex(ActionSheet&, int /*buttonIndex*/) {}
};

class ActionSheet : public std::enable_shared_from_this<ActionSheet> {
 public:
  ActionSheet(std::optional<std::string> title, std::weak_ptr<ActionSheetDelegate> delegate,
              std::optional<std::string> cancelButtonTitle, std::optional<std::string> destructiveButtonTitle,
              std::vector<std::string> otherButtonTitles = {});

  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  int addButtonWithTitle(std::string title);
  int numberOfButtons() const { return int(buttons_.size()); }
  std::string buttonTitleAtIndex(int index) const;
  int cancelButtonIndex() const { return cancelIndex_; }
  // No range check; an index outside the buttons gives no cancel style.
  void setCancelButtonIndex(int index) { cancelIndex_ = index; }
  int destructiveButtonIndex() const { return destructiveIndex_; }
  // Visible from show until the presenter reports dismissal.
  bool isVisible() const { return alertId_ != 0; }

  void showInView(View* view);
  // `rect` in `view`'s coordinates.
  void showFromRect(const Rect& rect, View* view, bool animated);
  void dismissWithClickedButtonIndex(int index, bool animated);

 private:
  void present(std::optional<Rect> anchor);
  std::optional<std::string> title_;
  std::weak_ptr<ActionSheetDelegate> delegate_;
  std::vector<std::string> buttons_;
  // -1 means there is no such button.
  int cancelIndex_ = -1;
  int destructiveIndex_ = -1;
  int tag_ = 0;
  // 0 means nothing is shown.
  uint64_t alertId_ = 0;
  bool dismissingByProgram_ = false;
};

}  // namespace quorlane::ui
