/*
 * begin() pushes a transaction onto a stack. While it is on top, views call capture(), which
 * counts changes and hands back tracks. commit() pops the transaction and schedules finish() on
 * the main run loop after the block's delay plus duration. finish() then runs the completion with
 * false if interrupt() marked the transaction. pending_ holds each transaction, keyed by its id,
 * from commit until finish.
 */
#include "platform/ui/Animator.h"

#include <algorithm>
#include <chrono>

#include "platform/foundation/Log.h"

namespace quorlane::ui {

namespace {
Clock::Duration seconds(double s) {
  // Negative times are clamped to zero.
  return std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(std::max(0.0, s)));
}
}  // namespace

double AnimationTrack::progress(Clock::TimePoint now) const {
  if (now <= start) return 0;
  // A zero or negative duration jumps straight to the end.
  if (duration.count() <= 0 || now >= start + duration) return 1;
  double t = std::chrono::duration<double>(now - start).count() / std::chrono::duration<double>(duration).count();
  // Ease in and out, as the platform's default curve does.
  return t * t * (3 - 2 * t);
}

Animator& Animator::shared() {
  static Animator* animator = new Animator;
  return *animator;
}

void Animator::begin(double duration, double delay, std::string name) {
  // Nested blocks stack; setDuration and capture act on the innermost one.
  stack_.push_back({nextId_++, duration, delay, std::move(name)});
}

void Animator::setDuration(double duration) {
  if (stack_.empty()) {
    QLOG_WARN("animation duration set outside an animation block");
    return;
  }
  stack_.back().duration = duration;
}

void Animator::commit(std::function<void(bool)> completion) {
  if (stack_.empty()) {
    QLOG_WARN("commitAnimations without beginAnimations");
    return;
  }
  Transaction t = stack_.back();
  stack_.pop_back();
  // operator[] creates the pending entry for this transaction.
  Pending& pending = pending_[t.id];
  pending.completion = std::move(completion);
  // A block that changed nothing, or ran with animations off, completes on the
  // next turn of the loop, as on the device.
  bool instant = t.changes == 0 || !enabled_ || immediate_;
  // Example: a delay of 0.2 and a duration of 0.3 complete after 0.5 s.
  Clock::Duration delay = instant ? Clock::Duration::zero() : seconds(t.delay + t.duration);
  uint64_t id = t.id;
  pending.timer = RunLoop::main().schedule(delay, [this, id] { finish(id); });
}

std::optional<AnimationTrack> Animator::capture(AnimatedProperty property, AnimatedValue from) {
  // With no open block, or with animations off, the change is not counted and gets no track.
  if (stack_.empty() || !enabled_) return std::nullopt;
  Transaction& t = stack_.back();
  ++t.changes;
  // The change is counted before this check, so a zero-duration block still waits out its delay.
  if (immediate_ || t.duration <= 0) return std::nullopt;
  // A track's start is pushed back by the block's delay.
  return AnimationTrack{property, std::move(from), Clock::current().now() + seconds(t.delay), seconds(t.duration),
                        t.id};
}

void Animator::interrupt(uint64_t animation) {
  auto it = pending_.find(animation);
  // Ids that are unknown or already finished are ignored.
  if (it != pending_.end()) it->second.interrupted = true;
}

void Animator::finish(uint64_t id) {
  auto it = pending_.find(id);
  if (it == pending_.end()) return;
  // The entry is moved out and erased first, so the completion can start new animations freely.
  Pending pending = std::move(it->second);
  pending_.erase(it);
  if (pending.completion) pending.completion(!pending.interrupted);
}

}  // namespace quorlane::ui
