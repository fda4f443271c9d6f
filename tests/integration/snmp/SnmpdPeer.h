#pragma once
// snmpd for the tests of this folder, started once per test program through
// scripts/peers/snmpd.sh, inside the private network namespace only.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "integration/support/PeerScript.h"
#include "support/TempDir.h"

namespace quorlane::test {

class SnmpdPeer : public ::testing::Environment {
 public:
  static constexpr const char* kConfig =
      "rocommunity public default\n"
      "sysName lab-printer\n"
      "sysLocation Room 4\n"
      "sysObjectID .1.3.6.1.4.1.99999\n"
      "override .1.3.6.1.2.1.25.3.2.1.3.1 octet_str \"HP LaserJet 400 descr\"\n"
      "override .1.3.6.1.4.1.2699.1.2.1.2.1.1.2.1 octet_str \"lab queue\"\n"
      "override .1.3.6.1.4.1.2699.1.2.1.2.1.1.3.1 octet_str \"MFG:HP;MDL:HP LaserJet 400;\"\n";

  static bool running() { return pid_ > 0; }
  // Tests skip when snmpd is not installed and fail when it did not start.
  static bool notInstalled() { return start_.notInstalled; }
  static const std::string& error() { return start_.error; }

  void SetUp() override {
    dir_ = std::make_unique<TempDir>("snmpd");
    writeFile(dir_->path() / "snmpd.conf", kConfig);
    start();
  }

  void TearDown() override {
    stop();
    dir_.reset();
  }

  // Whether the agent runs, starting it again when a test stopped it (a
  // restart takes long; the test that stops it runs last where it can).
  static bool ensureRunning() {
    if (!running() && stopped_) start();
    return running();
  }

  // A test may stop the agent to see a printer go away.
  static void stop() {
    stopped_ = pid_ > 0;
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    // Gone once it no longer answers to its id (init reaps it).
    for (int i = 0; i < 200 && kill(pid_, 0) == 0; ++i) usleep(10000);
    pid_ = 0;
  }
  static void start() {
    stopped_ = false;
    if (!dir_) return;
    start_ = startPeerScript("snmpd.sh", {dir_->path().string(), (dir_->path() / "snmpd.conf").string()},
                             dir_->path() / "start.log");
    pid_ = start_.pids.empty() ? 0 : start_.pids.front();
  }

 private:
  static inline std::unique_ptr<TempDir> dir_;
  static inline PeerScriptStart start_;
  static inline int pid_ = 0;
  static inline bool stopped_ = false;
};

}  // namespace quorlane::test
