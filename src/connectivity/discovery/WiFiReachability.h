#pragma once
// Whether the device is on its local network, announced on every change with
// "WIFIREACHABILITY_CHANGED". Main thread only.

#include <memory>

#include "platform/net/LinkMonitor.h"

namespace quorlane {

class WiFiReachability {
 public:
  // The process-wide instance, made on first use.
  static WiFiReachability& instance();
  // Puts `reachability` (kept alive by the caller) in place of the process-wide
  // instance; null goes back to the system's.
  static void setInstance(WiFiReachability* reachability);
  // Watches `monitor`; computes the state once (and announces it when on).
  explicit WiFiReachability(std::unique_ptr<net::LinkMonitor> monitor);
  WiFiReachability(const WiFiReachability&) = delete;
  WiFiReachability& operator=(const WiFiReachability&) = delete;

  bool connectedToWiFi() const { return connectedToWiFi_; }
  void reachabilityChanged();

 private:
  std::unique_ptr<net::LinkMonitor> monitor_;
  bool connectedToWiFi_ = false;
};

}  // namespace quorlane
