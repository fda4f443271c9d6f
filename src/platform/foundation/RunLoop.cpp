#include "platform/foundation/RunLoop.h"

#include <glib-unix.h>
#include <glib.h>

#include <algorithm>

#include "platform/foundation/WorkerPool.h"

namespace quorlane {

namespace {

struct LoopSource {
  GSource base;
  RunLoop* loop;
};

int toTimeoutMs(Clock::Duration d) {
  auto ms = std::chrono::ceil<std::chrono::milliseconds>(d).count();
  return static_cast<int>(std::clamp<int64_t>(ms, 0, 24 * 3600 * 1000));
}

}  // namespace

RunLoop& RunLoop::main() {
  static RunLoop* loop = new RunLoop();
  return *loop;
}

bool RunLoop::isMainThread() { return std::this_thread::get_id() == main().thread_; }

RunLoop::RunLoop() : context_(g_main_context_default()), thread_(std::this_thread::get_id()) {
  static GSourceFuncs funcs = {
      [](GSource* s, gint* timeout) -> gboolean { return prepareSource(s, timeout); },
      [](GSource* s) -> gboolean { return checkSource(s); },
      [](GSource* s, GSourceFunc cb, gpointer data) -> gboolean { return dispatchSource(s, cb, data); },
      nullptr, nullptr, nullptr};
  source_ = g_source_new(&funcs, sizeof(LoopSource));
  reinterpret_cast<LoopSource*>(source_)->loop = this;
  g_source_set_priority(source_, G_PRIORITY_DEFAULT);
  // A task may spin the loop on purpose (runUntil); the nested iterations
  // must still run posted tasks and timers.
  g_source_set_can_recurse(source_, TRUE);
  g_source_attach(source_, context_);
}

bool RunLoop::hasWork(int* timeoutMs) const {
  std::lock_guard lock(mutex_);
  if (!tasks_.empty()) return true;
  if (deadlines_.empty()) {
    if (timeoutMs) *timeoutMs = -1;
    return false;
  }
  auto& clock = Clock::current();
  auto wait = deadlines_.begin()->first - clock.now();
  if (wait <= Clock::Duration::zero()) return true;
  // A virtual clock only moves when a test advances it or a wait keeps pace
  // with the wall clock, both from this thread between iterations: without a
  // pace there is nothing to wait for until then.
  if (timeoutMs) *timeoutMs = clock.isVirtual() && paces_ == 0 ? -1 : toTimeoutMs(wait);
  return false;
}

int RunLoop::prepareSource(GSource* s, int* timeout) {
  return reinterpret_cast<LoopSource*>(s)->loop->hasWork(timeout);
}

int RunLoop::checkSource(GSource* s) { return reinterpret_cast<LoopSource*>(s)->loop->hasWork(nullptr); }

int RunLoop::dispatchSource(GSource* s, int (*)(void*), void*) {
  reinterpret_cast<LoopSource*>(s)->loop->dispatchWork();
  return G_SOURCE_CONTINUE;
}

void RunLoop::dispatchWork() {
  // Tasks posted while these run wait for the next iteration, so a task that
  // re-posts itself cannot starve timers and fd sources.
  std::deque<Task> ready;
  {
    std::lock_guard lock(mutex_);
    ready.swap(tasks_);
  }
  for (auto& task : ready) task();

  auto now = Clock::current().now();
  for (;;) {
    std::shared_ptr<Task> task;
    {
      std::lock_guard lock(mutex_);
      if (deadlines_.empty() || deadlines_.begin()->first > now) break;
      auto [deadline, id] = *deadlines_.begin();
      deadlines_.erase(deadlines_.begin());
      auto it = timers_.find(id);
      if (it == timers_.end()) continue;
      task = it->second.task;
      if (it->second.repeat) {
        it->second.deadline = deadline + it->second.interval;
        deadlines_.emplace(it->second.deadline, id);
      } else {
        timers_.erase(it);
      }
    }
    (*task)();
  }
}

void RunLoop::post(Task task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wakeFromOtherThread();
}

void RunLoop::wakeFromOtherThread() {
  // The loop's own thread looks at its tasks and timers before it next
  // sleeps; a wakeup from it would only make that sleep end at once, and a
  // wait that schedules its own time-out would then never sleep at all.
  if (std::this_thread::get_id() != thread_) g_main_context_wakeup(context_);
}

TimerId RunLoop::schedule(Clock::Duration delay, Task task, bool repeat) {
  TimerId id;
  {
    std::lock_guard lock(mutex_);
    id = nextTimerId_++;
    auto deadline = Clock::current().now() + std::max(delay, Clock::Duration::zero());
    // A repeating timer with no interval would spin; give it the smallest step.
    auto interval = std::max(delay, Clock::Duration(std::chrono::milliseconds(1)));
    timers_.emplace(id, Timer{deadline, interval, repeat, std::make_shared<Task>(std::move(task))});
    deadlines_.emplace(deadline, id);
  }
  wakeFromOtherThread();
  return id;
}

void RunLoop::cancel(TimerId id) {
  std::lock_guard lock(mutex_);
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  auto range = deadlines_.equal_range(it->second.deadline);
  for (auto d = range.first; d != range.second; ++d) {
    if (d->second == id) {
      deadlines_.erase(d);
      break;
    }
  }
  timers_.erase(it);
}

std::optional<Clock::TimePoint> RunLoop::nextTimerDeadline() const {
  std::lock_guard lock(mutex_);
  if (deadlines_.empty()) return std::nullopt;
  return deadlines_.begin()->first;
}

void RunLoop::run() {
  // A quit that came before the run (its task run by runUntil or runPending
  // while the program started) ends it at once: a request that ended that
  // early must not leave the program waiting for ever.
  while (!quit_) g_main_context_iteration(context_, TRUE);
  quit_ = false;
}

void RunLoop::quit() {
  post([this] { quit_ = true; });
}

bool RunLoop::runUntil(const std::function<bool()>& done, std::optional<Clock::Duration> timeout) {
  Pace pace(*this);
  auto& clock = Clock::current();
  std::optional<Clock::TimePoint> limit;
  TimerId wake = 0;
  if (timeout) {
    limit = clock.now() + *timeout;
    // Makes sure an iteration returns when the limit passes.
    wake = schedule(*timeout, [] {});
  }
  bool result = done();
  while (!result && !(limit && clock.now() >= *limit)) {
    g_main_context_iteration(context_, TRUE);
    pace.keep();
    result = done();
  }
  if (wake) cancel(wake);
  return result;
}

int RunLoop::runPending() {
  int count = 0;
  // Bounded so a source that is always ready cannot hang the caller.
  while (count < 100000 && g_main_context_iteration(context_, FALSE)) ++count;
  return count;
}

void RunLoop::advanceClock(Clock::Duration by) {
  auto* clock = dynamic_cast<VirtualClock*>(&Clock::current());
  if (!clock) return;
  auto target = clock->now() + by;
  runPending();
  for (auto next = nextTimerDeadline(); next && *next <= target; next = nextTimerDeadline()) {
    clock->setNow(*next);
    runPending();
  }
  clock->setNow(target);
  runPending();
}

RunLoop::Pace::Pace(RunLoop& loop) : loop_(loop) {
  std::lock_guard lock(loop_.mutex_);
  if (loop_.paces_++ == 0) loop_.paceMark_ = std::chrono::steady_clock::now();
}

RunLoop::Pace::~Pace() {
  std::lock_guard lock(loop_.mutex_);
  --loop_.paces_;
}

void RunLoop::Pace::keep() {
  if (!Clock::current().isVirtual()) return;
  Clock::Duration passed;
  {
    std::lock_guard lock(loop_.mutex_);
    auto now = std::chrono::steady_clock::now();
    passed = now - loop_.paceMark_;
    loop_.paceMark_ = now;
  }
  loop_.advanceClock(passed);
}

RunLoop::FdWatch::~FdWatch() {
  if (source_) {
    g_source_destroy(source_);
    g_source_unref(source_);
  }
}

std::unique_ptr<RunLoop::FdWatch> RunLoop::watchFd(int fd, unsigned events,
                                                  std::function<void(unsigned)> handler) {
  std::unique_ptr<FdWatch> watch(new FdWatch());
  watch->handler_ = std::make_unique<std::function<void(unsigned)>>(std::move(handler));
  watch->source_ = g_unix_fd_source_new(fd, static_cast<GIOCondition>(events));
  GUnixFDSourceFunc callback = [](gint, GIOCondition condition, gpointer data) -> gboolean {
    (*static_cast<std::function<void(unsigned)>*>(data))(condition);
    return G_SOURCE_CONTINUE;
  };
  // GLib's documented way to give an fd source its callback type.
  g_source_set_callback(watch->source_, G_SOURCE_FUNC(reinterpret_cast<void (*)()>(callback)), watch->handler_.get(),
                        nullptr);
  g_source_attach(watch->source_, context_);
  return watch;
}

Timer::Timer(Clock::Duration delay, Task task, bool repeat)
    : id_(RunLoop::main().schedule(delay, std::move(task), repeat)) {}

Timer& Timer::operator=(Timer&& other) noexcept {
  if (this != &other) {
    cancel();
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

void Timer::cancel() {
  if (id_) RunLoop::main().cancel(std::exchange(id_, 0));
}

namespace dispatch {
void main(Task task) { RunLoop::main().post(std::move(task)); }
void global(Task task) { WorkerPool::shared().submit(std::move(task)); }
TimerId after(Clock::Duration delay, Task task) { return RunLoop::main().schedule(delay, std::move(task)); }
}  // namespace dispatch

}  // namespace quorlane
