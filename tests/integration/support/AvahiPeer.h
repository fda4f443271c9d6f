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
#include "integration/support/PeerScript.h"
#include "support/TempDir.h"

namespace quorlane::test {

class AvahiPeer : public ::testing::Environment {
 public:
  static bool running() { return !pids_.empty(); }
  // Tests skip when avahi is not installed and fail when it did not start.
  static bool notInstalled() { return start_.notInstalled; }
  static const std::string& error() { return start_.error; }

  void SetUp() override {
    dir_ = std::make_unique<TempDir>("avahi");
    start_ = startPeerScript("avahi.sh", {dir_->path().string()}, dir_->path() / "start.log");
    pids_ = start_.pids;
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
  static inline PeerScriptStart start_;
  static inline std::vector<int> pids_;
};

}  // namespace quorlane::test
