#pragma once
// An X server of the tests' own (Xvfb) for real windows, and real input
// sent to it through the XTest extension by xdotool, as a mouse makes it.
// SDL opens its display once per process, so a program's tests share one
// server; each part is empty where its program is not installed.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

extern char** environ;

namespace quorlane::test {

class Xvfb {
 public:
  // The server picks a free display itself and names it (-displayfd): test
  // programs that start at once never pick the same one.
  Xvfb() {
    int fds[2];
    if (pipe(fds) != 0) return;
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    const std::string writeEnd = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb", "-displayfd", writeEnd.c_str(), "-screen", "0", "800x1100x24", "-nolisten", "tcp",
                          nullptr};
    const bool started = posix_spawnp(&pid_, "Xvfb", nullptr, nullptr, const_cast<char* const*>(argv), environ) == 0;
    close(fds[1]);
    std::string number;
    char c = 0;
    // Written once the server takes connections; the pipe ends with it.
    while (started && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!started) pid_ = 0;
    if (!number.empty()) display_ = ":" + number;
  }
  ~Xvfb() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  // Empty when none could be started.
  const std::string& display() const { return display_; }

  // The one server of this test program.
  static Xvfb& shared() {
    static Xvfb server;
    return server;
  }

 private:
  pid_t pid_ = 0;
  std::string display_;
};

// xdotool, run to its end against the display in DISPLAY.
class XInput {
 public:
  static bool available() {
    const char* argv[] = {"sh", "-c", "command -v xdotool >/dev/null", nullptr};
    return run(argv);
  }
  // `xdotool ARGS...`; false when it could not run or failed.
  static bool xdotool(const std::vector<std::string>& args) {
    std::vector<const char*> argv{"xdotool"};
    for (const auto& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    return run(argv.data());
  }

 private:
  static bool run(const char* const* argv) {
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
};

}  // namespace quorlane::test
