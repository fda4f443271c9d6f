#include "platform/net/LinkMonitor.h"

#include "platform/foundation/Environment.h"

#include <glib.h>
#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace quorlane::net {

LinkMonitor::~LinkMonitor() {
  watch_.reset();
  if (fd_ >= 0) ::close(fd_);
}

bool LinkMonitor::start(std::function<void()> changed) {
  changed_ = std::move(changed);
  fd_ = ::socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
  if (fd_ < 0) return false;
  sockaddr_nl local{};
  local.nl_family = AF_NETLINK;
  local.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV4_ROUTE;
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
    ::close(fd_);
    fd_ = -1;
    return false;
  }
  watch_ = RunLoop::main().watchFd(fd_, G_IO_IN, [this](unsigned) {
    // Any change counts; the state is read afresh.
    char buffer[8192];
    while (::recv(fd_, buffer, sizeof buffer, 0) > 0) {
    }
    if (changed_) changed_();
  });
  return true;
}

std::optional<std::string> LinkMonitor::localInterface() {
  if (auto named = env::text("QUORLANE_WIFI_INTERFACE")) return named;
  std::ifstream routes("/proc/net/route");
  std::string line;
  std::getline(routes, line);  // header
  while (std::getline(routes, line)) {
    std::istringstream fields(line);
    std::string interface, destination, gateway, flags, refCount, use, metric, mask;
    fields >> interface >> destination >> gateway >> flags >> refCount >> use >> metric >> mask;
    if (destination == "00000000" && mask == "00000000") return interface;
  }
  return std::nullopt;
}

std::optional<ReachabilityFlags> LinkMonitor::flags() const {
  ReachabilityFlags flags;
  auto interface = localInterface();
  if (!interface) return flags;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return std::nullopt;
  bool up = false, running = false, address = false;
  for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
    if (!entry->ifa_name || *interface != entry->ifa_name) continue;
    up = up || (entry->ifa_flags & IFF_UP);
    running = running || (entry->ifa_flags & IFF_RUNNING);
    address = address || (entry->ifa_addr && entry->ifa_addr->sa_family == AF_INET);
  }
  freeifaddrs(list);
  flags.reachable = up && running && address;
  flags.connectionRequired = up && address && !running;
  return flags;
}

}  // namespace quorlane::net
