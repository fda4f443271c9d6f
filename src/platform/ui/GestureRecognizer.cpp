#include "platform/ui/GestureRecognizer.h"

#include <algorithm>

#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace quorlane::ui {

GestureRecognizer::GestureRecognizer(Action action) {
  if (action) actions_.push_back(std::move(action));
}

GestureRecognizer::~GestureRecognizer() = default;

void GestureRecognizer::addTarget(Action action) {
  if (action) actions_.push_back(std::move(action));
}

void GestureRecognizer::setEnabled(bool enabled) {
  enabled_ = enabled;
  if (!enabled) reset();
}

void GestureRecognizer::requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other) {
  if (!other || other.get() == this) return;
  mustFail_.push_back(other);
  other->dependents_.push_back(weak_from_this());
}

Point GestureRecognizer::locationInView(const View* view) const { return lastTouch_.locationInView(view); }

bool GestureRecognizer::wantsTouch(const Touch& touch) {
  if (!enabled_ || !view_) return false;
  auto delegate = delegate_.lock();
  return !delegate || delegate->gestureRecognizer_shouldReceiveTouch(*this, touch);
}

void GestureRecognizer::touchesBegan(const Touch& touch) { lastTouch_ = touch; }
void GestureRecognizer::touchesMoved(const Touch& touch) { lastTouch_ = touch; }
void GestureRecognizer::touchesEnded(const Touch& touch) { lastTouch_ = touch; }
void GestureRecognizer::touchesCancelled(const Touch& touch) {
  lastTouch_ = touch;
  if (state_ == GestureRecognizerState::Began || state_ == GestureRecognizerState::Changed) {
    setState(GestureRecognizerState::Cancelled);
  } else if (state_ == GestureRecognizerState::Possible) {
    setState(GestureRecognizerState::Failed);
  }
}

bool GestureRecognizer::waitingForDependencies() const {
  return std::any_of(mustFail_.begin(), mustFail_.end(), [](auto& weak) {
    auto other = weak.lock();
    return other && other->enabled_ && other->state_ == GestureRecognizerState::Possible &&
           other->view_ != nullptr;
  });
}

void GestureRecognizer::setState(GestureRecognizerState state) {
  using S = GestureRecognizerState;
  bool starting = (state == S::Began || state == S::Ended) && state_ == S::Possible;
  if (starting) {
    auto delegate = delegate_.lock();
    if (delegate && !delegate->gestureRecognizerShouldBegin(*this)) state = S::Failed;
  }
  if (starting && state != S::Failed) {
    // Blocked by a recogniser that must fail first.
    for (auto& weak : mustFail_) {
      auto other = weak.lock();
      if (other && (other->state_ == S::Ended || other->state_ == S::Began || other->state_ == S::Changed)) {
        state = S::Failed;
      }
    }
    if (state != S::Failed && waitingForDependencies()) {
      pendingRecognition_ = true;
      return;
    }
  }
  state_ = state;
  if (state == S::Failed) {
    for (auto& weak : dependents_) {
      if (auto d = weak.lock()) d->dependencyFinished(true);
    }
    return;
  }
  if (state == S::Began || state == S::Ended) {
    for (auto& weak : dependents_) {
      if (auto d = weak.lock()) d->dependencyFinished(false);
    }
    if (cancelsTouchesInView_ && view_) {
      if (Window* w = view_->window()) w->recognizerDidRecognize(this);
    }
  }
  if (state == S::Began || state == S::Changed || state == S::Ended || state == S::Cancelled) fire();
}

void GestureRecognizer::dependencyFinished(bool failed) {
  if (!pendingRecognition_) return;
  if (!failed) {
    pendingRecognition_ = false;
    state_ = GestureRecognizerState::Failed;
    reset();
    return;
  }
  if (waitingForDependencies()) return;
  pendingRecognition_ = false;
  state_ = GestureRecognizerState::Ended;
  auto keep = shared_from_this();
  fire();
  reset();
}

void GestureRecognizer::fire() {
  auto keep = shared_from_this();
  auto actions = actions_;
  for (auto& action : actions) action(*this);
}

void GestureRecognizer::touchSequenceEnded() {
  using S = GestureRecognizerState;
  if (state_ == S::Ended || state_ == S::Failed || state_ == S::Cancelled) reset();
}

void GestureRecognizer::reset() {
  state_ = GestureRecognizerState::Possible;
  if (!pendingRecognition_) return;
  pendingRecognition_ = false;
}

}  // namespace quorlane::ui
