#pragma once
// Runs block and named animations on the Clock. Views report property
// changes made while an animation block runs; the animator gives each change
// a track for drawing and calls the block's completion when its time is up,
// with false when a later animation took over one of its properties.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/AnimationTrack.h"

namespace quorlane::ui {

class View;

class Animator {
 public:
  static Animator& shared();

  void begin(double duration, double delay, std::string name = {});
  void setDuration(double duration);
  void commit(std::function<void(bool)> completion);

  // Off: changes apply without animation and completions run at once.
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool enabled() const { return enabled_; }
  // Tests and scripted runs: completions run on the next loop turn.
  void setCompletesImmediately(bool immediate) { immediate_ = immediate; }
  bool completesImmediately() const { return immediate_; }

  // A view changed `property` from `from`; answers the track to keep, if an
  // animation is being captured.
  std::optional<AnimationTrack> capture(AnimatedProperty property, AnimatedValue from);
  // A track of `animation` was replaced by a newer one.
  void interrupt(uint64_t animation);
  // Animations whose completion has not run yet.
  size_t pendingCount() const { return pending_.size(); }

 private:
  struct Transaction {
    uint64_t id;
    double duration;
    double delay;
    std::string name;
    int changes = 0;
  };
  struct Pending {
    std::function<void(bool)> completion;
    bool interrupted = false;
    TimerId timer = 0;
  };
  void finish(uint64_t id);

  std::vector<Transaction> stack_;
  std::map<uint64_t, Pending> pending_;
  uint64_t nextId_ = 1;
  bool enabled_ = true;
  bool immediate_ = false;
};

}  // namespace quorlane::ui
