#pragma once
// A paired Bluetooth printer for tests: a pseudo-terminal whose device side
// is described in an accessories folder (QUORLANE_ACCESSORIES for the
// object's lifetime) and whose master side the test reads and answers.

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "platform/kits/accessory/Accessory.h"
#include "support/TempDir.h"

namespace quorlane::test {

class AccessoriesFolder {
 public:
  AccessoriesFolder() : env_(accessory::AccessoryManager::kFolderVariable, dir_.path().string()) {}
  const std::filesystem::path& path() const { return dir_.path(); }
  void describe(const std::string& name, const std::string& device, const std::string& manufacturer,
                const std::string& model, const std::string& protocols) {
    writeFile(dir_ / (name + ".accessory"), "device=" + device + "\nmanufacturer=" + manufacturer +
                                                "\nmodel=" + model + "\nprotocols=" + protocols + "\n");
  }

 private:
  TempDir dir_{"accessories"};
  ScopedEnv env_;
};

class PtyAccessory {
 public:
  PtyAccessory(AccessoriesFolder& folder, const std::string& name, const std::string& manufacturer,
               const std::string& model, const std::string& protocols) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ::grantpt(master_);
    ::unlockpt(master_);
    device_ = ::ptsname(master_);
    folder.describe(name, device_, manufacturer, model, protocols);
  }
  ~PtyAccessory() {
    stopCollecting();
    hangUp();
  }
  PtyAccessory(const PtyAccessory&) = delete;
  PtyAccessory& operator=(const PtyAccessory&) = delete;

  int master() const { return master_; }
  const std::string& device() const { return device_; }
  // Closing the master side is the printer going away.
  void hangUp() {
    stopCollecting();
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }
  // Reads everything that arrives on a thread of its own, so a writer never
  // waits for the test.
  void collect() {
    collector_ = std::thread([this] {
      while (!stop_) {
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        uint8_t chunk[4096];
        ssize_t n = ::read(master_, chunk, sizeof chunk);
        if (n <= 0) return;
        std::lock_guard lock(mutex_);
        collected_.insert(collected_.end(), chunk, chunk + n);
      }
    });
  }
  // What the collector has read until it stayed quiet for `quiet`.
  std::vector<uint8_t> collected(std::chrono::milliseconds quiet = std::chrono::milliseconds(200)) {
    size_t size = SIZE_MAX;
    for (;;) {
      std::this_thread::sleep_for(quiet);
      std::lock_guard lock(mutex_);
      if (collected_.size() == size) return collected_;
      size = collected_.size();
    }
  }
  // What arrived until nothing more came for `quiet` (real time).
  std::vector<uint8_t> read(std::chrono::milliseconds quiet = std::chrono::milliseconds(200)) {
    std::vector<uint8_t> out;
    for (;;) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, int(quiet.count())) <= 0) return out;
      uint8_t chunk[4096];
      ssize_t n = ::read(master_, chunk, sizeof chunk);
      if (n <= 0) return out;
      out.insert(out.end(), chunk, chunk + n);
    }
  }
  bool write(const std::vector<uint8_t>& bytes) {
    return ::write(master_, bytes.data(), bytes.size()) == ssize_t(bytes.size());
  }

 private:
  void stopCollecting() {
    stop_ = true;
    if (collector_.joinable()) collector_.join();
  }

  int master_ = -1;
  std::string device_;
  std::thread collector_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<uint8_t> collected_;
};

}  // namespace quorlane::test
