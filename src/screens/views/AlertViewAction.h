/*
 * Holds the values of an alert button: a title, an unsigned style code defaulting to 0, an
 * optional callback, and a list of text fields, each with its own getter and setter. The mutex
 * guards the callback alone, so that one value can be swapped while a presenter reads it on
 * another thread.
 */
#pragma once
// One button of an alert: its title, its style and what it does. The object
// only carries the values; whoever presents the alert reads them.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quorlane {

namespace ui {
class TextField;
}

class AlertViewAction {
 public:
  using ActionBlock = std::function<void()>;

  // With only a title, the block is an empty std::function; a presenter must test it before
  // calling, since calling an empty one throws std::bad_function_call.
  explicit AlertViewAction(std::string title, unsigned actionStyle = 0, ActionBlock actionBlock = {})
      : title_(std::move(title)), actionStyle_(actionStyle), actionBlock_(std::move(actionBlock)) {}
  // The title-and-block form, with the style left at 0 as in the main constructor.
  AlertViewAction(std::string title, ActionBlock actionBlock)
      : AlertViewAction(std::move(title), 0, std::move(actionBlock)) {}

  // Each factory returns a new shared instance built by the matching constructor.
  static std::shared_ptr<AlertViewAction> actionWithTitle(std::string title, unsigned type, ActionBlock block) {
    return std::make_shared<AlertViewAction>(std::move(title), type, std::move(block));
  }
  static std::shared_ptr<AlertViewAction> actionWithTitle(std::string title, ActionBlock block) {
    return std::make_shared<AlertViewAction>(std::move(title), std::move(block));
  }
  static std::shared_ptr<AlertViewAction> actionWithTitle(std::string title) {
    return std::make_shared<AlertViewAction>(std::move(title));
  }

  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }
  unsigned actionStyle() const { return actionStyle_; }
  void setActionStyle(unsigned style) { actionStyle_ = style; }
  // The block may be read and replaced from any thread.
  ActionBlock actionBlock() const {
    std::lock_guard lock(mutex_);
    return actionBlock_;
  }
  void setActionBlock(ActionBlock block) {
    std::lock_guard lock(mutex_);
    actionBlock_ = std::move(block);
  }
  const std::vector<std::shared_ptr<ui::TextField>>& filedsArray() const { return filedsArray_; }
  void setFiledsArray(std::vector<std::shared_ptr<ui::TextField>> fields) { filedsArray_ = std::move(fields); }

 private:
  std::string title_;
  unsigned actionStyle_;
  // Mutable so that the const getter can lock it.
  mutable std::mutex mutex_;
  ActionBlock actionBlock_;
  std::vector<std::shared_ptr<ui::TextField>> filedsArray_;
};

}  // namespace quorlane
