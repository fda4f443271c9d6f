#include "connectivity/discovery/NetServices.h"

#include <glib.h>

#include <algorithm>

#include "connectivity/discovery/DiscoveryConsole.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/AvahiDnsSdBrowser.h"
#include "platform/net/PeerText.h"

namespace quorlane {

namespace {
using namespace std::chrono_literals;
constexpr auto kResolveTimeLimit = 5s;
// Resolutions in flight at once; each ends within the time limit.
constexpr size_t kMaxResolving = 16;
}  // namespace

NetServices::NetServices(std::string type, std::weak_ptr<NetServicesDelegate> delegate,
                         std::shared_ptr<net::DnsSdBrowser> browser)
    : type_(std::move(type)),
      delegate_(std::move(delegate)),
      browser_(browser ? std::move(browser) : std::make_shared<net::AvahiDnsSdBrowser>()) {}

NetServices::~NetServices() {
  browser_->setDelegate({});
  for (auto& service : resolving_) service->stop();
}

void NetServices::scan() {
  if (running_) return;
  DiscoveryConsole::write("restarting netServiceBrowser");
  browser_->setDelegate(weak_from_this());
  for (auto& service : resolving_) service->stop();
  resolving_.clear();
  resolved_.clear();
  services_.clear();
  browser_->stop();
  browser_->searchForServices(type_, "");
  running_ = true;
}

void NetServices::netServiceBrowserWillSearch(net::DnsSdBrowser&) {
  DiscoveryConsole::write("netServiceBrowser willSearch");
}

void NetServices::netServiceBrowser_didFindService(net::DnsSdBrowser&, const std::shared_ptr<net::DnsSdService>& service,
                                                   bool moreComing) {
  DiscoveryConsole::write("netServiceBrowser didFindService {}", net::PeerText::clean(service->name()));
  services_.push_back(service);
  if (!moreComing) advance();
}

void NetServices::netServiceBrowser_didRemoveService(net::DnsSdBrowser&,
                                                     const std::shared_ptr<net::DnsSdService>& service,
                                                     bool moreComing) {
  DiscoveryConsole::write("netServiceBrowser didRemoveService {}", net::PeerText::clean(service->name()));
  if (forget(*service)) service->stop();
  if (!moreComing) advance();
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

void NetServices::startResolutions() {
  std::vector<std::shared_ptr<net::DnsSdService>> starting;
  for (auto& service : services_) {
    if (resolving_.size() + starting.size() >= kMaxResolving) break;
    if (resolved_.count(service.get()) || isResolving(*service)) continue;
    starting.push_back(service);
  }
  for (auto& service : starting) {
    resolving_.push_back(service);
    service->setDelegate(weak_from_this());
    service->resolveWithTimeout(kResolveTimeLimit);
  }
}

void NetServices::advance(bool resolvedOne) {
  startResolutions();
  // The list is reported as soon as a service resolves, while slower ones
  // still resolve: a printer that never answers holds up none of the others.
  // The report with nothing left in flight closes the browse.
  if (resolving_.empty()) running_ = false;
  if (!resolving_.empty() && !resolvedOne) return;
  if (auto d = delegate()) d->netServicesFinished(*this);
}

void NetServices::netServiceDidResolveAddress(net::DnsSdService& service) {
  if (!isResolving(service)) return;
  stopResolving(service);
  resolved_.insert(&service);
  DiscoveryConsole::write("netService didResolveAddress: {}", net::PeerText::clean(service.name()));
  advance(true);
}

void NetServices::netService_didNotResolve(net::DnsSdService& service, int) {
  if (!isResolving(service)) return;
  DiscoveryConsole::write("netService didNotResolve, service name: {}", net::PeerText::clean(service.name()));
  // The lists may hold the last reference to the service, whose own call
  // this is: it goes on a later turn of the loop.
  for (auto& s : resolving_) {
    if (s.get() == &service) dispatch::main([keep = s] {});
  }
  forget(service);
  advance();
}

bool NetServices::isResolving(const net::DnsSdService& service) const {
  return std::any_of(resolving_.begin(), resolving_.end(), [&](auto& s) { return s.get() == &service; });
}

void NetServices::stopResolving(const net::DnsSdService& service) {
  std::erase_if(resolving_, [&](auto& s) { return s.get() == &service; });
}

bool NetServices::forget(const net::DnsSdService& service) {
  stopResolving(service);
  resolved_.erase(&service);
  return std::erase_if(services_, [&](auto& s) { return s.get() == &service; }) > 0;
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
