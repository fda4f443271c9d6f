#pragma once
// A session with one accessory over one protocol: the device file opened
// non-blocking, with its input and output watched on the main run loop.
// Events arrive as stream events; a hang-up or an error on the device is
// reported once as the accessory's disconnection. Main thread only.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/RunLoop.h"
#include "platform/kits/accessory/Accessory.h"

namespace quorlane::accessory {

enum class StreamEvent { HasBytesAvailable = 2, HasSpaceAvailable = 4 };

class AccessorySession {
 public:
  struct Delegate {
    std::function<void(StreamEvent)> streamEvent;
    std::function<void()> accessoryDidDisconnect;
  };

  // None when the accessory does not speak the protocol or its device
  // cannot be opened.
  static std::unique_ptr<AccessorySession> open(const std::shared_ptr<Accessory>& accessory,
                                                const std::string& protocol, Delegate delegate);
  ~AccessorySession();
  AccessorySession(const AccessorySession&) = delete;
  AccessorySession& operator=(const AccessorySession&) = delete;

  const std::shared_ptr<Accessory>& accessory() const { return accessory_; }
  bool hasSpaceAvailable() const;
  bool hasBytesAvailable() const;
  // Bytes taken now (0 when the device is busy), or -1 on an error.
  ssize_t write(const uint8_t* bytes, size_t count);
  // Bytes read now, or -1 on an error.
  ssize_t read(uint8_t* into, size_t count);
  // Asks for a HasSpaceAvailable event once the device takes bytes again.
  void setWantsSpace(bool wants);

 private:
  AccessorySession(std::shared_ptr<Accessory> accessory, int fd, Delegate delegate);
  void watch();
  void handle(unsigned revents);

  std::shared_ptr<Accessory> accessory_;
  int fd_;
  Delegate delegate_;
  bool wantsSpace_ = false;
  bool disconnected_ = false;
  std::unique_ptr<RunLoop::FdWatch> watch_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quorlane::accessory
