// Common entry point of every test program: the main run loop belongs to this
// thread, and every location the program writes points into a private
// temporary folder, so no test touches a home folder.

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "platform/foundation/RunLoop.h"
#include "support/SourceTree.h"
#include "support/TempDir.h"

namespace {

// A test that hangs would otherwise end as a bare time-out of its whole
// program, with no word of which test it was or where it waited. Once one
// test has run for QUORLANE_TEST_STALL_SECONDS (300 by default, well inside
// the run's time-out), this names it, prints every thread's stack when gdb
// is installed, and ends the program.
class StallWatch : public ::testing::EmptyTestEventListener {
 public:
  explicit StallWatch(std::chrono::seconds limit) : limit_(limit), thread_([this] { watch(); }) {}
  ~StallWatch() override {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

  void OnTestStart(const ::testing::TestInfo& info) override {
    std::lock_guard lock(mutex_);
    test_ = std::string(info.test_suite_name()) + "." + info.name();
    started_ = std::chrono::steady_clock::now();
    changed_.notify_all();
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    std::lock_guard lock(mutex_);
    test_.clear();
    changed_.notify_all();
  }

 private:
  void watch() {
    std::unique_lock lock(mutex_);
    while (!done_) {
      if (test_.empty()) {
        changed_.wait(lock);
        continue;
      }
      const std::string test = test_;
      const auto deadline = started_ + limit_;
      if (changed_.wait_until(lock, deadline, [&] { return done_ || test_ != test; })) continue;
      if (std::chrono::steady_clock::now() < deadline) continue;
      std::fprintf(stderr, "%s has run for %lld s and is taken to hang; the threads were at:\n", test.c_str(),
                   static_cast<long long>(limit_.count()));
      std::fflush(stderr);
      // The debug information lies beside the objects, named from the build folder.
      const std::string command = "cd '" QUORLANE_BINARY_DIR "' && gdb -batch -nx -p " + std::to_string(getpid()) +
                                  " -ex 'thread apply all bt' >&2 2>/dev/null </dev/null";
      if (std::system("command -v gdb >/dev/null") == 0 && std::system(command.c_str()) != 0) {
        std::fputs("(gdb could not read them)\n", stderr);
      }
      std::abort();
    }
  }

  const std::chrono::seconds limit_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string test_;
  std::chrono::steady_clock::time_point started_;
  bool done_ = false;
  std::thread thread_;
};

std::chrono::seconds stallLimit() {
  const char* value = std::getenv("QUORLANE_TEST_STALL_SECONDS");
  const long seconds = value ? std::strtol(value, nullptr, 10) : 0;
  return std::chrono::seconds(seconds > 0 ? seconds : 300);
}

}  // namespace

int main(int argc, char** argv) {
  quorlane::RunLoop::main();
  quorlane::test::TempDir home("quorlane-test");
  setenv("HOME", home.path().c_str(), 1);
  setenv("XDG_DATA_HOME", (home.path() / "data").c_str(), 1);
  setenv("QUORLANE_DOCUMENTS", (home.path() / "Documents").c_str(), 1);
  setenv("QUORLANE_GROUP", (home.path() / "group").c_str(), 1);
  setenv("QUORLANE_PICTURES", (home.path() / "Pictures").c_str(), 1);
  setenv("QUORLANE_RESOURCES", (quorlane::test::sourceDir() + "/resources").c_str(), 0);
  unsetenv("DISPLAY");
  ::testing::InitGoogleTest(&argc, argv);
  // The debugger the watch starts may look at this process.
  prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY);
  auto* watch = new StallWatch(stallLimit());
  ::testing::UnitTest::GetInstance()->listeners().Append(watch);
  return RUN_ALL_TESTS();
}
