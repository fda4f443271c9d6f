#include "connectivity/discovery/NetServices.h"

#include <glib.h>

#include <algorithm>

#include "connectivity/discovery/DiscoveryConsole.h"
#include "platform/net/AvahiDnsSdBrowser.h"
#include "platform/net/PeerText.h"

namespace quorlane {

namespace {
using namespace std::chrono_literals;
constexpr auto kResolveTimeLimit = 5s;
}  // namespace

NetServices::NetServices(std::string type, std::weak_ptr<NetServicesDelegate> delegate,
                         std::shared_ptr<net::DnsSdBrowser> browser)
    : type_(std::move(type)),
      delegate_(std::move(delegate)),
      browser_(browser ? std::move(browser) : std::make_shared<net::AvahiDnsSdBrowser>()) {}

NetServices::~NetServices() {
  browser_->setDelegate({});
  if (currentService_) currentService_->stop();
}

void NetServices::scan() {
  if (running_) return;
  DiscoveryConsole::write("restarting netServiceBrowser");
  browser_->setDelegate(weak_from_this());
  if (currentService_) currentService_->stop();
  currentService_.reset();
  resolving_ = false;
  services_.clear();
  browser_->stop();
  browser_->searchForServices(type_, "");
  running_ = true;
  resolveIndex_ = 0;
}

void NetServices::netServiceBrowserWillSearch(net::DnsSdBrowser&) {
  DiscoveryConsole::write("netServiceBrowser willSearch");
}

void NetServices::netServiceBrowser_didFindService(net::DnsSdBrowser&, const std::shared_ptr<net::DnsSdService>& service,
                                                   bool moreComing) {
  DiscoveryConsole::write("netServiceBrowser didFindService {}", net::PeerText::clean(service->name()));
  services_.push_back(service);
  if (!moreComing) resolveService(resolveIndex_);
}

void NetServices::netServiceBrowser_didRemoveService(net::DnsSdBrowser&,
                                                     const std::shared_ptr<net::DnsSdService>& service,
                                                     bool moreComing) {
  DiscoveryConsole::write("netServiceBrowser didRemoveService {}", net::PeerText::clean(service->name()));
  auto index = indexOf(*service);
  if (index >= 0) {
    services_.erase(services_.begin() + index);
    // Keep the index on the same next service.
    if (static_cast<size_t>(index) < resolveIndex_) --resolveIndex_;
    if (service == currentService_ && resolving_) {
      service->stop();
      resolving_ = false;
    }
  }
  if (!moreComing) resolveService(resolveIndex_);
}

void NetServices::netServiceBrowserDidStopSearch(net::DnsSdBrowser&) {
  DiscoveryConsole::write("netServiceBrowser didStopSearch");
  running_ = false;
}

void NetServices::netServiceBrowser_didNotSearch(net::DnsSdBrowser& browser, int errorCode) {
  DiscoveryConsole::write("netServiceBrowser didNotSearch");
  if (auto d = delegate()) d->netServices_error(*this, fmt::format("Error searching for net services: {}", errorCode));
  browser.stop();
  running_ = false;
}

void NetServices::resolveService(size_t index) {
  if (resolving_) return;  // the running resolution continues the walk
  if (index < services_.size()) {
    currentService_ = services_[index];
    currentService_->setDelegate(weak_from_this());
    resolving_ = true;
    currentService_->resolveWithTimeout(kResolveTimeLimit);
  } else if (index == services_.size()) {
    running_ = false;
    if (auto d = delegate()) d->netServicesFinished(*this);
  }
}

void NetServices::netServiceDidResolveAddress(net::DnsSdService& service) {
  if (&service != currentService_.get() || !resolving_) return;
  resolving_ = false;
  ++resolveIndex_;
  DiscoveryConsole::write("netService didResolveAddress: {}", net::PeerText::clean(service.name()));
  resolveService(resolveIndex_);
}

void NetServices::netService_didNotResolve(net::DnsSdService& service, int) {
  if (&service != currentService_.get() || !resolving_) return;
  resolving_ = false;
  DiscoveryConsole::write("netService didNotResolve, service name: {}", net::PeerText::clean(service.name()));
  auto index = indexOf(service);
  if (index >= 0) {
    services_.erase(services_.begin() + index);
    if (static_cast<size_t>(index) < resolveIndex_) --resolveIndex_;
  }
  // Whether or not the browser already dropped it, go on with the next one.
  resolveService(resolveIndex_);
}

std::ptrdiff_t NetServices::indexOf(const net::DnsSdService& service) const {
  auto it = std::find_if(services_.begin(), services_.end(), [&](auto& s) { return s.get() == &service; });
  return it == services_.end() ? -1 : it - services_.begin();
}

std::map<std::string, std::string> NetServices::parseTxtRecord(const net::DnsSdService& service) {
  return parseTxtRecordData(service.txtRecordData());
}

std::map<std::string, std::string> NetServices::parseTxtRecordData(const std::vector<uint8_t>& data) {
  std::map<std::string, std::string> out;
  size_t offset = 0;
  while (offset < data.size()) {
    size_t length = data[offset++];
    // A string that claims more than is left ends the record.
    if (length > data.size() - offset) break;
    std::string entry(data.begin() + static_cast<long>(offset), data.begin() + static_cast<long>(offset + length));
    offset += length;
    auto equals = entry.find('=');
    if (equals == std::string::npos || equals == 0) continue;
    // Keys are compared without regard to case ("RP" is "rp"), so they are
    // kept in lower case.
    std::string key = entry.substr(0, equals);
    for (auto& c : key) c = g_ascii_tolower(c);
    std::string value = entry.substr(equals + 1);
    if (out.count(key)) continue;  // the first occurrence of a key counts
    if (!g_utf8_validate(key.data(), static_cast<gssize>(key.size()), nullptr) ||
        !g_utf8_validate(value.data(), static_cast<gssize>(value.size()), nullptr)) {
      continue;
    }
    out.emplace(std::move(key), std::move(value));
  }
  return out;
}

}  // namespace quorlane
