#pragma once
// Whether the local network can be reached, and a report on the main thread
// whenever links, addresses or routes change (netlink, on the run loop).
// The local network is the interface named by QUORLANE_WIFI_INTERFACE, or
// else the one that carries the IPv4 default route.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/RunLoop.h"

namespace quorlane::net {

struct ReachabilityFlags {
  bool reachable = false;           // up, running and holding an IPv4 address
  bool connectionRequired = false;  // up, but its link is not established yet
};

class LinkMonitor {
 public:
  LinkMonitor() = default;
  virtual ~LinkMonitor();
  LinkMonitor(const LinkMonitor&) = delete;
  LinkMonitor& operator=(const LinkMonitor&) = delete;

  // Starts watching; false when the kernel refuses the netlink socket.
  virtual bool start(std::function<void()> changed);
  // None when the state cannot be read.
  virtual std::optional<ReachabilityFlags> flags() const;

  static std::optional<std::string> localInterface();

 private:
  int fd_ = -1;
  std::unique_ptr<RunLoop::FdWatch> watch_;
  std::function<void()> changed_;
};

}  // namespace quorlane::net
