#pragma once
// An X server of the tests' own, on the first free display from :90, for
// what needs a real window system (the SDL window, the clipboard). Empty
// display() where Xvfb is not installed. SDL opens its display once per
// process, so a test program shares one server: xServer().

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace quorlane::test {

class Xvfb {
 public:
  Xvfb() {
    for (int display = 90; display < 120; ++display) {
      if (std::filesystem::exists("/tmp/.X" + std::to_string(display) + "-lock")) continue;
      std::string name = ":" + std::to_string(display);
      const char* argv[] = {"Xvfb", name.c_str(), "-screen", "0", "800x1100x24", "-nolisten", "tcp", nullptr};
      if (posix_spawnp(&pid_, "Xvfb", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return;
      for (int i = 0; i < 100 && !std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(display)); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      display_ = name;
      return;
    }
  }
  ~Xvfb() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = 0;
  std::string display_;
};

inline Xvfb& xServer() {
  static Xvfb server;
  return server;
}

}  // namespace quorlane::test
