#pragma once
// The old-style alert: a title, a message, a cancel button (index 0 when
// given) and other buttons, reported to a delegate when one is pressed.

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorlane::ui {

class AlertView;

class AlertViewDelegate {
 public:
  virtual ~AlertViewDelegate() = default;
  virtual void alertView_clickedButtonAtIndex(AlertView&, int /*buttonIndex*/) {}
  virtual void alertView_didDismissWithButtonIndex(AlertView&, int /*buttonIndex*/) {}
};

class AlertView : public std::enable_shared_from_this<AlertView> {
 public:
  AlertView(std::optional<std::string> title, std::optional<std::string> message,
            std::weak_ptr<AlertViewDelegate> delegate, std::optional<std::string> cancelButtonTitle,
            std::vector<std::string> otherButtonTitles = {});

  const std::optional<std::string>& title() const { return title_; }
  const std::optional<std::string>& message() const { return message_; }
  // Also changes the alert while it is shown.
  void setMessage(std::optional<std::string> message);
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  void setDelegate(std::weak_ptr<AlertViewDelegate> delegate) { delegate_ = std::move(delegate); }

  int addButtonWithTitle(std::string title);
  int numberOfButtons() const { return int(buttons_.size()); }
  std::string buttonTitleAtIndex(int index) const;
  // -1 when there is no cancel button.
  int cancelButtonIndex() const { return cancelIndex_; }
  bool isVisible() const { return alertId_ != 0; }

  void show();
  // Closes it as if `index` had been pressed (-1: no button); the delegate
  // hears only didDismissWithButtonIndex.
  void dismissWithClickedButtonIndex(int index, bool animated);

 private:
  std::optional<std::string> title_;
  std::optional<std::string> message_;
  std::weak_ptr<AlertViewDelegate> delegate_;
  std::vector<std::string> buttons_;
  int cancelIndex_ = -1;
  int tag_ = 0;
  uint64_t alertId_ = 0;
  bool dismissingByProgram_ = false;
};

}  // namespace quorlane::ui
