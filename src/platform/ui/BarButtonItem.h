/*
 * Holds a bar button's title, style, enabled flag and action, and only trigger runs the action.
 */
#pragma once
// A button of a navigation bar: a title and what a tap does.

#include <functional>
#include <string>

namespace quorlane::ui {

enum class BarButtonItemStyle { Plain, Done };

class BarButtonItem {
 public:
  BarButtonItem(std::string title, BarButtonItemStyle style, std::function<void()> action)
      : title_(std::move(title)), style_(style), action_(std::move(action)) {}

  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }
  BarButtonItemStyle style() const { return style_; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  // Does nothing while the item is disabled or when no action was given, so a tap on a disabled
  // item is dropped without notice.
  void trigger() const {
    if (enabled_ && action_) action_();
  }

 private:
  std::string title_;
  BarButtonItemStyle style_;
  std::function<void()> action_;
  bool enabled_ = true;
};

}  // namespace quorlane::ui
