#pragma once
// How a cloud stand-in answers the next downloads of a file: with the
// service's refusal, or with half the bytes and then silence until the
// program hangs up (the user cancelled, or its idle limit ran out). Each
// request of the file takes the next fault in line; once none is left the
// file is served as usual. Thread-safe: the stand-ins answer on threads of
// their own.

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
  enum class Fault { Refused, Stall };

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
    if (fault == Fault::Refused) return refusal_;
    served.halfwayUntilHangUp = true;
    return served;
  }

 private:
  FakeHttpResponse refusal_;
  std::mutex mutex_;
  std::map<std::string, std::deque<Fault>> pending_;
};

}  // namespace quorlane::test
