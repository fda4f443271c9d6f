#pragma once
// A private D-Bus system bus with avahi-daemon for the tests of this folder,
// started once per test program through scripts/peers/avahi.sh, inside the
// private network namespace only. Helpers start and stop publishers.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempDir.h"

extern char** environ;

namespace quorlane::test {

inline bool insidePrivateNamespace() {
  const char* flag = std::getenv("QUORLANE_IN_NETNS");
  return flag && std::string(flag) == "1";
}

// A child process, stopped (by its id) when the object goes.
class PeerProcess {
 public:
  explicit PeerProcess(std::vector<std::string> argv) {
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~PeerProcess() { stop(); }
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;
  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }
  bool running() const { return pid_ > 0; }

 private:
  pid_t pid_ = 0;
};

class AvahiPeer : public ::testing::Environment {
 public:
  static bool running() { return !pids_.empty(); }

  void SetUp() override {
    if (!insidePrivateNamespace()) return;
    dir_ = std::make_unique<TempDir>("avahi");
    std::string command = std::string(QUORLANE_SOURCE_DIR) + "/scripts/peers/avahi.sh " + dir_->path().string() +
                          " 2>" + (dir_->path() / "start.log").string();
    FILE* out = popen(command.c_str(), "r");
    char line[128] = "";
    if (out && fgets(line, sizeof line, out)) {
      std::istringstream ids(line);
      for (int pid; ids >> pid;) pids_.push_back(pid);
    }
    if (out) pclose(out);
    if (!running()) std::fprintf(stderr, "avahi did not start:\n%s\n", readFile(dir_->path() / "start.log").c_str());
    if (running()) setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + (dir_->path() / "bus").string()).c_str(), 1);
  }

  void TearDown() override {
    // The daemon first, then its bus.
    for (int pid : pids_) kill(pid, SIGTERM);
    pids_.clear();
  }

  // Publishes a service (and, with `address`, a host name for it) until the
  // returned processes are stopped.
  static std::vector<std::unique_ptr<PeerProcess>> publish(const std::string& name, const std::string& type,
                                                           int port, const std::vector<std::string>& txt,
                                                           const std::string& address = {}) {
    std::vector<std::unique_ptr<PeerProcess>> out;
    std::vector<std::string> argv = {"avahi-publish", "-s"};
    if (!address.empty()) {
      std::string host = "host-" + address.substr(address.rfind('.') + 1) + ".local";
      out.push_back(std::make_unique<PeerProcess>(std::vector<std::string>{"avahi-publish", "-a", "-R", host, address}));
      argv.insert(argv.end(), {"-H", host});
    }
    argv.insert(argv.end(), {name, type, std::to_string(port)});
    argv.insert(argv.end(), txt.begin(), txt.end());
    out.push_back(std::make_unique<PeerProcess>(argv));
    return out;
  }

 private:
  std::unique_ptr<TempDir> dir_;
  static inline std::vector<int> pids_;
};

}  // namespace quorlane::test
