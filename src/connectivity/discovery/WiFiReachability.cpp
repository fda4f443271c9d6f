/*
 * Keeps one connected flag, fed by a LinkMonitor callback, and posts a notification only when the
 * flag flips. instance() returns the installed replacement when one is set, else a system instance
 * built on first use.
 */
#include "connectivity/discovery/WiFiReachability.h"

#include "platform/foundation/NotificationCenter.h"

namespace quorlane {

namespace {
WiFiReachability*& installed() {
  static WiFiReachability* reachability = nullptr;
  return reachability;
}
}  // namespace

WiFiReachability& WiFiReachability::instance() {
  if (auto* reachability = installed()) return *reachability;
  static auto* system = new WiFiReachability(std::make_unique<net::LinkMonitor>());
  return *system;
}

void WiFiReachability::setInstance(WiFiReachability* reachability) { installed() = reachability; }

WiFiReachability::WiFiReachability(std::unique_ptr<net::LinkMonitor> monitor) : monitor_(std::move(monitor)) {
  if (monitor_) monitor_->start([this] { reachabilityChanged(); });
  reachabilityChanged();
}

void WiFiReachability::reachabilityChanged() {
  if (!monitor_) return;
  auto flags = monitor_->flags();
  // Missing flags count as disconnected. Since the flag starts false, the constructor's first call
  // posts only when already connected.
  bool connected = flags && flags->reachable && !flags->connectionRequired;
  if (connected == connectedToWiFi_) return;
  connectedToWiFi_ = connected;
  NotificationCenter::defaultCenter().post("WIFIREACHABILITY_CHANGED", this);
}

}  // namespace quorlane
