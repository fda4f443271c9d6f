#pragma once
// Marks in a `quorlane --script` run that a test waits for: a mark is a
// `shot FILE` line, and once the program has written that file, the script
// has come that far and the user's steps before it are done. A stand-in
// holds an answer until the mark's action lets it go, so those steps surely
// come first however busy the machine is. The marks are watched on a thread
// of their own from the first one made; whatever was not reached when the
// watch ends runs then, so that no answer stays held.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace quorlane::test {

class ScriptMarks {
 public:
  // The marks' files go into `folder`, which the test owns.
  explicit ScriptMarks(std::filesystem::path folder) : folder_(std::move(folder)) {}
  ~ScriptMarks() {
    ended_ = true;
    if (watch_.joinable()) watch_.join();
    for (auto& mark : marks_) mark.second();
  }
  ScriptMarks(const ScriptMarks&) = delete;
  ScriptMarks& operator=(const ScriptMarks&) = delete;

  // The script line of a new mark; `reached` runs once the script passes it.
  std::string line(std::function<void()> reached) {
    std::lock_guard lock(mutex_);
    auto file = folder_ / ("mark-" + std::to_string(made_++) + ".png");
    marks_.emplace_back(file, std::move(reached));
    if (!watch_.joinable()) watch_ = std::thread([this] { watch(); });
    return "shot " + file.string() + "\n";
  }

 private:
  void watch() {
    while (!ended_) {
      std::vector<std::function<void()>> reached;
      {
        std::lock_guard lock(mutex_);
        std::erase_if(marks_, [&](auto& mark) {
          if (!std::filesystem::exists(mark.first)) return false;
          reached.push_back(std::move(mark.second));
          return true;
        });
      }
      for (auto& action : reached) action();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  const std::filesystem::path folder_;
  std::mutex mutex_;
  int made_ = 0;
  std::vector<std::pair<std::filesystem::path, std::function<void()>>> marks_;
  std::atomic<bool> ended_{false};
  std::thread watch_;
};

}  // namespace quorlane::test
