#pragma once
// A real peer started from scripts/peers/ for the tests of one program: it
// runs in a fresh folder on a free loopback port and is stopped by process
// id, with every helper process it recorded in DIR/pids.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "integration/support/ChildProcess.h"
#include "integration/support/LoopbackServer.h"
#include "platform/net/TcpSocket.h"
#include "support/SourceTree.h"
#include "support/TempDir.h"

namespace quorlane::test {

// The exit status of a peer script whose program is not installed.
constexpr int kNotInstalled = 127;

class PeerProcess {
 public:
  explicit PeerProcess(const std::string& prefix) : dir_(prefix) {
    std::filesystem::permissions(dir_.path(), std::filesystem::perms::others_exec, std::filesystem::perm_options::add);
  }
  ~PeerProcess() { stop(); }

  const std::filesystem::path& dir() const { return dir_.path(); }
  uint16_t port() const { return port_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  const std::string& error() const { return error_; }
  // Whether the last start failed because a program of the peer is not
  // installed (its script exits with 127); tests skip only then.
  bool notInstalled() const { return notInstalled_; }

  // Starts scripts/peers/SCRIPT with DIR, a free port and `args`, and waits
  // until the port takes connections. False (with error()) when it did not.
  bool start(const std::string& script, const std::vector<std::string>& args) {
    port_ = LoopbackServer::closedPort();
    std::vector<std::string> argv{test::sourceDir() + "/scripts/peers/" + script, dir_.path().string(),
                                  std::to_string(port_)};
    argv.insert(argv.end(), args.begin(), args.end());
    const auto log = dir_.path() / "peer.log";
    process_ = std::make_unique<ChildProcess>(argv, log);
    notInstalled_ = false;
    if (!process_->running()) {
      error_ = "cannot start " + script;
      return false;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
      if (auto status = process_->wait(std::chrono::milliseconds(0))) {
        notInstalled_ = *status == kNotInstalled;
        error_ = script + " exited: " + readFile(log);
        return false;
      }
      net::TcpSocket probe;
      if (!probe.connect(*net::resolveIPv4("127.0.0.1", port_), std::chrono::seconds(1))) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    error_ = script + " did not open its port: " + readFile(log);
    return false;
  }

  void stop() {
    std::ifstream pids(dir_.path() / "pids");
    for (pid_t helper; pids >> helper;) ::kill(helper, SIGTERM);
    process_.reset();
  }

  // Waits (real time, up to ten seconds) until DIR/SUBDIR holds `count`
  // non-empty files starting with `prefix` whose sizes add up to `bytes`, and
  // answers their contents in name order; what is there when the wait ends
  // otherwise. (The start-up probe leaves an empty job behind at some peers.)
  std::vector<std::string> waitForFiles(const std::string& subdir, const std::string& prefix, size_t count,
                                        uint64_t bytes) const {
    std::vector<std::string> contents;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      contents.clear();
      uint64_t total = 0;
      for (auto& file : files(subdir, prefix)) {
        auto content = readFile(file);
        total += content.size();
        if (!content.empty()) contents.push_back(std::move(content));
      }
      if ((contents.size() == count && total == bytes) || std::chrono::steady_clock::now() > deadline) {
        return contents;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  // Waits (real time, up to thirty seconds) until DIR/SUBDIR holds at least
  // `count` non-empty files that stopped growing, for output whose size the
  // test cannot know in advance; answers their contents in name order.
  std::vector<std::string> waitForJobs(const std::string& subdir, size_t count) const {
    std::vector<std::string> contents, before;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
      contents.clear();
      for (auto& file : files(subdir)) {
        auto content = readFile(file);
        if (!content.empty()) contents.push_back(std::move(content));
      }
      if ((contents.size() >= count && contents == before) || std::chrono::steady_clock::now() > deadline) {
        return contents;
      }
      before = contents;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  }

  // The files in DIR/SUBDIR whose names start with `prefix`, oldest first by name.
  std::vector<std::filesystem::path> files(const std::string& subdir, const std::string& prefix = "") const {
    std::vector<std::filesystem::path> found;
    std::error_code ec;
    for (auto& entry : std::filesystem::directory_iterator(dir_.path() / subdir, ec)) {
      if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
    }
    std::sort(found.begin(), found.end());
    return found;
  }

 private:
  TempDir dir_;
  uint16_t port_ = 0;
  std::unique_ptr<ChildProcess> process_;
  std::string error_;
  bool notInstalled_ = false;
};

// Starts one peer for the whole test program and stops it at the end. A test
// skips, saying why, when the peer's program is not installed, and fails
// when it is and the peer did not start:
//   if (env->notInstalled()) GTEST_SKIP() << env->error();
//   ASSERT_TRUE(env->peer()) << env->error();
class PeerEnvironment : public ::testing::Environment {
 public:
  PeerEnvironment(std::string script, std::vector<std::string> args)
      : script_(std::move(script)), args_(std::move(args)) {}
  void SetUp() override {
    process_ = std::make_unique<PeerProcess>("peer");
    if (!process_->start(script_, args_)) {
      error_ = process_->error();
      notInstalled_ = process_->notInstalled();
      process_.reset();
    }
  }
  void TearDown() override { process_.reset(); }
  PeerProcess* peer() const { return process_.get(); }
  const std::string& error() const { return error_; }
  bool notInstalled() const { return notInstalled_; }

  static PeerEnvironment* add(std::string script, std::vector<std::string> args = {}) {
    return static_cast<PeerEnvironment*>(
        ::testing::AddGlobalTestEnvironment(new PeerEnvironment(std::move(script), std::move(args))));
  }

 private:
  std::string script_;
  std::vector<std::string> args_;
  std::unique_ptr<PeerProcess> process_;
  std::string error_;
  bool notInstalled_ = false;
};

}  // namespace quorlane::test
