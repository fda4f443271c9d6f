#pragma once
// snmpd for the tests of this folder, started once per test program through
// scripts/peers/snmpd.sh, inside the private network namespace only.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "integration/support/PrivateNamespace.h"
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

  void SetUp() override {
    if (!insidePrivateNamespace()) return;
    dir_ = std::make_unique<TempDir>("snmpd");
    writeFile(dir_->path() / "snmpd.conf", kConfig);
    std::string command = std::string(QUORLANE_SOURCE_DIR) + "/scripts/peers/snmpd.sh " + dir_->path().string() +
                          " " + (dir_->path() / "snmpd.conf").string();
    FILE* out = popen(command.c_str(), "r");
    char line[64] = "";
    if (out && fgets(line, sizeof line, out)) pid_ = std::atoi(line);
    if (out) pclose(out);
  }

  void TearDown() override {
    if (pid_ > 0) kill(pid_, SIGTERM);
    pid_ = 0;
  }

 private:
  std::unique_ptr<TempDir> dir_;
  static inline int pid_ = 0;
};

}  // namespace quorlane::test
