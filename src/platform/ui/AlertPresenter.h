#pragma once
// Shows alerts and action sheets one at a time in an overlay above every
// screen. An alert that arrives while another is shown waits its turn
// instead of being dropped.

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/AlertModel.h"

namespace quorlane::ui {

class View;

class AlertPresenter {
 public:
  static AlertPresenter& shared();

  // Queues the alert; answers an id that dismiss() takes.
  uint64_t present(AlertModel model);
  // Closes the alert with `buttonIndex` (-1: none) and shows the next one.
  // Answers false (and logs) when that alert is not shown or queued.
  bool dismiss(uint64_t id, int buttonIndex);
  bool isPresented(uint64_t id) const;
  // Replaces the message of a shown or queued alert (a progress line).
  void setMessage(uint64_t id, std::optional<std::string> message);

  // The alert on screen, if any.
  const AlertModel* current() const;
  uint64_t currentId() const { return shown_.empty() ? 0 : shown_.front().id; }
  size_t pendingCount() const { return shown_.size(); }
  // The overlay view of the current alert (for drawing and tapping).
  View* overlay() const { return overlay_.get(); }

  // Presses the current alert's button by index or title; false if there is none.
  bool press(int index);
  bool press(const std::string& title);
  // Types into the current alert's text field `index`.
  bool fill(int index, const std::string& text);

  // Drops every alert without calling anyone (tests tearing down).
  void reset();

 private:
  struct Entry {
    uint64_t id;
    AlertModel model;
  };
  void showFront();
  void hideOverlay();

  std::deque<Entry> shown_;
  std::shared_ptr<View> overlay_;
  uint64_t nextId_ = 1;
};

}  // namespace quorlane::ui
