/*
 * Fake DNS-SD service and browser that record calls but never act on their own. resolveWithTimeout
 * and searchForServices only count and set a flag, and each delegate callback fires only when a
 * test calls resolve, fail, find, remove or failSearch. resolve stores host, port, addresses and
 * TXT bytes through setResolved before telling the delegate, so the delegate can read them at
 * once.
 */
#pragma once
// A scripted DNS-SD backend: the test decides when services appear, go away
// and how each resolution ends.

#include <memory>
#include <string>
#include <vector>

#include "platform/net/DnsSdBrowser.h"

namespace quorlane::test {

class FakeDnsSdService : public net::DnsSdService {
 public:
  using DnsSdService::DnsSdService;
  int resolveCalls = 0;
  bool resolving = false;
  void resolveWithTimeout(Clock::Duration) override {
    ++resolveCalls;
    resolving = true;
  }
  void stop() override { resolving = false; }
  // Ends the pending resolution.
  void resolve(std::vector<net::SocketAddress> addresses, std::vector<uint8_t> txt = {},
               std::string hostName = "printer.local", uint16_t port = 631) {
    resolving = false;
    setResolved(std::move(hostName), port, std::move(addresses), std::move(txt));
    if (auto d = delegate()) d->netServiceDidResolveAddress(*this);
  }
  void fail() {
    resolving = false;
    if (auto d = delegate()) d->netService_didNotResolve(*this, -2);
  }
};

class FakeDnsSdBrowser : public net::DnsSdBrowser {
 public:
  int searches = 0;
  bool searching = false;
  void searchForServices(const std::string&, const std::string&) override {
    ++searches;
    searching = true;
  }
  void stop() override {
    // Only a running search reports its stop, so a second stop() sends no callback.
    if (!searching) return;
    searching = false;
    if (auto d = delegate()) d->netServiceBrowserDidStopSearch(*this);
  }
  // Reports a batch of found services (the last one without "more coming").
  void find(const std::vector<std::shared_ptr<FakeDnsSdService>>& services) {
    for (size_t i = 0; i < services.size(); ++i) {
      // Each service but the last is reported with "more coming" set, so the delegate sees where
      // the batch ends; an empty list sends nothing.
      if (auto d = delegate()) d->netServiceBrowser_didFindService(*this, services[i], i + 1 < services.size());
    }
  }
  void remove(const std::shared_ptr<FakeDnsSdService>& service) {
    if (auto d = delegate()) d->netServiceBrowser_didRemoveService(*this, service, false);
  }
  void failSearch(int code) {
    if (auto d = delegate()) d->netServiceBrowser_didNotSearch(*this, code);
  }
};

inline std::shared_ptr<FakeDnsSdService> fakeService(const std::string& name, const std::string& type = "_ipp._tcp.") {
  return std::make_shared<FakeDnsSdService>(name, type, "local.");
}

// DNS wire form of TXT strings.
inline std::vector<uint8_t> txtRecord(const std::vector<std::string>& entries) {
  // Each entry becomes one length byte followed by its text, so "rp=queue" becomes 8 and then its
  // 8 characters. The length fits one byte only for entries of up to 255 bytes.
  std::vector<uint8_t> out;
  for (auto& e : entries) {
    out.push_back(static_cast<uint8_t>(e.size()));
    out.insert(out.end(), e.begin(), e.end());
  }
  return out;
}

}  // namespace quorlane::test
