#pragma once
// A private D-Bus system bus with avahi-daemon, started once per test
// program through scripts/peers/avahi.sh, inside the private network
// namespace only. Helpers start and stop publishers. Peer scripts publish
// through it too: QUORLANE_AVAHI_BUS names its bus for them.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "integration/support/ChildProcess.h"
#include "integration/support/PrivateNamespace.h"
#include "support/TempDir.h"

namespace quorlane::test {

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
    if (!running()) return;
    auto bus = "unix:path=" + (dir_->path() / "bus").string();
    setenv("DBUS_SYSTEM_BUS_ADDRESS", bus.c_str(), 1);
    setenv("QUORLANE_AVAHI_BUS", bus.c_str(), 1);
  }

  void TearDown() override {
    // The daemon first, then its bus.
    for (int pid : pids_) kill(pid, SIGTERM);
    pids_.clear();
  }

  // Publishes a service (and, with `address`, a host name for it) until the
  // returned processes are stopped.
  static std::vector<std::unique_ptr<ChildProcess>> publish(const std::string& name, const std::string& type,
                                                            int port, const std::vector<std::string>& txt,
                                                            const std::string& address = {}) {
    std::vector<std::unique_ptr<ChildProcess>> out;
    std::vector<std::string> argv = {"avahi-publish", "-s"};
    if (!address.empty()) {
      std::string host = "host-" + address.substr(address.rfind('.') + 1) + ".local";
      out.push_back(std::make_unique<ChildProcess>(std::vector<std::string>{"avahi-publish", "-a", "-R", host, address}));
      argv.insert(argv.end(), {"-H", host});
    }
    argv.insert(argv.end(), {name, type, std::to_string(port)});
    argv.insert(argv.end(), txt.begin(), txt.end());
    out.push_back(std::make_unique<ChildProcess>(argv));
    return out;
  }

 private:
  std::unique_ptr<TempDir> dir_;
  static inline std::vector<int> pids_;
};

}  // namespace quorlane::test
