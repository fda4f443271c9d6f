#include "connectivity/discovery/WiFiReachability.h"

#include "platform/foundation/NotificationCenter.h"

namespace quorlane {

WiFiReachability& WiFiReachability::instance() {
  static auto* reachability = new WiFiReachability(std::make_unique<net::LinkMonitor>());
  return *reachability;
}

WiFiReachability::WiFiReachability(std::unique_ptr<net::LinkMonitor> monitor) : monitor_(std::move(monitor)) {
  if (monitor_) monitor_->start([this] { reachabilityChanged(); });
  reachabilityChanged();
}

void WiFiReachability::reachabilityChanged() {
  if (!monitor_) return;
  auto flags = monitor_->flags();
  bool connected = flags && flags->reachable && !flags->connectionRequired;
  if (connected == connectedToWiFi_) return;
  connectedToWiFi_ = connected;
  NotificationCenter::defaultCenter().post("WIFIREACHABILITY_CHANGED", this);
}

}  // namespace quorlane
