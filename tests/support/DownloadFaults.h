#pragma once
// How a cloud stand-in answers the next downloads of a file: slowly, with
// the service's refusal, or with half the bytes and then silence for longer
// than the program's idle limit. Each request of the file takes the next
// fault in line; once none is left the file is served as usual. Thread-safe:
// the stand-ins answer on threads of their own.

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "support/FakeHttpServer.h"

namespace quorlane::test {

class DownloadFaults {
 public:
  enum class Fault { Slow, Refused, Stall };
  // How long a slow answer pauses half-way: shorter than the idle limit the
  // tests set, so an answer nobody cancels arrives.
  static constexpr std::chrono::milliseconds kSlowPause{1500};
  // How long a stalled answer stays silent half-way: longer than that limit.
  static constexpr std::chrono::milliseconds kStallPause{6000};

  // `refusal` is how the service refuses a download.
  explicit DownloadFaults(FakeHttpResponse refusal) : refusal_(std::move(refusal)) {}

  // The faults the next requests of `file` meet, in order.
  void set(const std::string& file, std::vector<Fault> faults) {
    std::lock_guard lock(mutex_);
    pending_[file] = std::deque<Fault>(faults.begin(), faults.end());
  }
  void clear() {
    std::lock_guard lock(mutex_);
    pending_.clear();
  }

  // The answer to a request of `file` whose sound answer is `served`.
  FakeHttpResponse answer(const std::string& file, FakeHttpResponse served) {
    std::unique_lock lock(mutex_);
    auto found = pending_.find(file);
    if (found == pending_.end() || found->second.empty()) return served;
    Fault fault = found->second.front();
    found->second.pop_front();
    lock.unlock();
    switch (fault) {
      case Fault::Refused: return refusal_;
      case Fault::Slow: served.halfwayPause = kSlowPause; break;
      case Fault::Stall: served.halfwayPause = kStallPause; break;
    }
    return served;
  }

 private:
  FakeHttpResponse refusal_;
  std::mutex mutex_;
  std::map<std::string, std::deque<Fault>> pending_;
};

}  // namespace quorlane::test
