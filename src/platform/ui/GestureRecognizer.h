#pragma once
// Base of the gesture recognisers. The window hands every touch to the
// recognisers of the touched view and its ancestors before the view itself;
// a recogniser that recognises cancels the view's touch (unless told not to).

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/Touch.h"
#include "platform/ui/Types.h"

namespace quorlane::ui {

class GestureRecognizer;
class View;

class GestureRecognizerDelegate {
 public:
  virtual ~GestureRecognizerDelegate() = default;
  virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }
  virtual bool gestureRecognizer_shouldReceiveTouch(GestureRecognizer&, const Touch&) { return true; }
};

class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
 public:
  using Action = std::function<void(GestureRecognizer&)>;
  explicit GestureRecognizer(Action action = {});
  virtual ~GestureRecognizer();

  void addTarget(Action action);
  GestureRecognizerState state() const { return state_; }
  View* view() const { return view_; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
  void setCancelsTouchesInView(bool cancels) { cancelsTouchesInView_ = cancels; }
  // This recogniser waits until `other` fails before it recognises.
  void requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other);
  void setDelegate(std::weak_ptr<GestureRecognizerDelegate> delegate) { delegate_ = std::move(delegate); }
  Point locationInView(const View* view) const;

  // Called by the window.
  virtual void touchesBegan(const Touch& touch);
  virtual void touchesMoved(const Touch& touch);
  virtual void touchesEnded(const Touch& touch);
  virtual void touchesCancelled(const Touch& touch);
  // The finger lifted; a recogniser that reached an end state starts over.
  void touchSequenceEnded();
  bool wantsTouch(const Touch& touch);

 protected:
  // Moves to `state`; recognised and continuous states call the actions.
  void setState(GestureRecognizerState state);
  virtual void reset();
  // Recognised, but waiting for a recogniser that must fail first.
  bool isPendingRecognition() const { return pendingRecognition_; }
  Touch lastTouch_;

 private:
  friend class View;
  void attachToView(View* view) { view_ = view; }
  void detachFromView() { view_ = nullptr; }
  void dependencyFinished(bool failed);
  void fire();
  bool waitingForDependencies() const;

  std::vector<Action> actions_;
  View* view_ = nullptr;  // cleared by the view when it goes
  GestureRecognizerState state_ = GestureRecognizerState::Possible;
  bool enabled_ = true;
  bool cancelsTouchesInView_ = true;
  bool pendingRecognition_ = false;
  std::vector<std::weak_ptr<GestureRecognizer>> mustFail_;
  std::vector<std::weak_ptr<GestureRecognizer>> dependents_;
  std::weak_ptr<GestureRecognizerDelegate> delegate_;
};

}  // namespace quorlane::ui
