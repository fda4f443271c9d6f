#pragma once
// A program the web layer runs beside us (the browser, the office converter).
// It starts in a process group of its own and is killed with us: the kernel
// ends it when the thread that started it dies, and the destructor ends the
// whole group, so no helper or any of its children outlives the program.
// Start helpers from the main thread, whose death is the program's.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quorlane::web {

class HelperProcess {
 public:
  struct Options {
    std::vector<std::string> argv;  // argv[0] is the executable's path
    // Extra environment entries, over ours.
    std::map<std::string, std::string> environment;
    // Descriptors the child gets at the given numbers (child fd -> our fd).
    std::map<int, int> descriptors;
    // Where standard output and error go; /dev/null when empty.
    std::filesystem::path output;
  };

  // Starts the program; none, with `error` set, when it could not be started.
  static std::optional<HelperProcess> start(const Options& options, std::string* error = nullptr);

  HelperProcess(HelperProcess&& other) noexcept;
  HelperProcess& operator=(HelperProcess&& other) noexcept;
  HelperProcess(const HelperProcess&) = delete;
  HelperProcess& operator=(const HelperProcess&) = delete;
  ~HelperProcess();

  pid_t pid() const { return pid_; }
  bool running() const { return pid_ > 0; }

  // Waits up to `limit` for the program to end by itself: its exit status (128
  // plus the signal when a signal ended it), or none while it still runs.
  std::optional<int> wait(std::chrono::milliseconds limit);
  // Answers at once: the exit status when the program has ended.
  std::optional<int> poll() { return wait(std::chrono::milliseconds(0)); }
  // Kills the program's whole process group and reaps the program.
  void kill();

 private:
  explicit HelperProcess(pid_t pid) : pid_(pid) {}
  pid_t pid_ = 0;
};

}  // namespace quorlane::web
