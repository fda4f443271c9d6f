#pragma once
// Browses for one DNS-SD service type, resolves the services it finds side by
// side (up to 16 at once, each within 5 s) and tells its delegate whenever a
// service resolved and once the whole list is resolved: a printer that is
// slow or never answers holds up the report of no other. A report made while
// resolutions are still in flight (resolving()) lists services not resolved
// yet, which carry no address.
// The browser keeps running after a report, so later arrivals and departures
// bring further reports for as long as the object lives.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/net/DnsSdBrowser.h"

namespace quorlane {

class NetServices;

class NetServicesDelegate {
 public:
  virtual ~NetServicesDelegate() = default;
  virtual void netServicesFinished(NetServices& browser) = 0;
  virtual void netServices_error(NetServices& browser, const std::string& message) = 0;
};

class NetServices : public net::DnsSdBrowserDelegate,
                    public net::DnsSdServiceDelegate,
                    public std::enable_shared_from_this<NetServices> {
 public:
  // `browser` defaults to the Avahi daemon's.
  NetServices(std::string type, std::weak_ptr<NetServicesDelegate> delegate,
              std::shared_ptr<net::DnsSdBrowser> browser = nullptr);
  ~NetServices() override;

  // Starts or restarts browsing; ignored while a browse has not reported.
  void scan();

  // TXT keys, in lower case, to values decoded as UTF-8; keys without a value
  // and values that are no valid UTF-8 are left out. Of keys that differ only
  // in case the first counts.
  static std::map<std::string, std::string> parseTxtRecord(const net::DnsSdService& service);
  static std::map<std::string, std::string> parseTxtRecordData(const std::vector<uint8_t>& data);

  const std::string& type() const { return type_; }
  const std::vector<std::shared_ptr<net::DnsSdService>>& services() const { return services_; }
  std::shared_ptr<NetServicesDelegate> delegate() const { return delegate_.lock(); }
  bool running() const { return running_; }
  // Whether resolutions are in flight: the report being made is not the
  // whole list yet.
  bool resolving() const { return !resolving_.empty(); }

  // DnsSdBrowserDelegate
  void netServiceBrowserWillSearch(net::DnsSdBrowser& browser) override;
  void netServiceBrowser_didFindService(net::DnsSdBrowser& browser, const std::shared_ptr<net::DnsSdService>& service,
                                        bool moreComing) override;
  void netServiceBrowser_didRemoveService(net::DnsSdBrowser& browser,
                                          const std::shared_ptr<net::DnsSdService>& service,
                                          bool moreComing) override;
  void netServiceBrowserDidStopSearch(net::DnsSdBrowser& browser) override;
  void netServiceBrowser_didNotSearch(net::DnsSdBrowser& browser, int errorCode) override;
  // DnsSdServiceDelegate
  void netServiceDidResolveAddress(net::DnsSdService& service) override;
  void netService_didNotResolve(net::DnsSdService& service, int errorCode) override;

 private:
  // Starts resolving the listed services not yet resolved, up to the limit.
  void startResolutions();
  // Starts further resolutions; reports when one just resolved or none is
  // left in flight.
  void advance(bool resolvedOne = false);
  bool isResolving(const net::DnsSdService& service) const;
  void stopResolving(const net::DnsSdService& service);
  // Drops the service from every list; whether it was listed.
  bool forget(const net::DnsSdService& service);

  std::string type_;
  std::weak_ptr<NetServicesDelegate> delegate_;
  std::shared_ptr<net::DnsSdBrowser> browser_;
  std::vector<std::shared_ptr<net::DnsSdService>> services_;  // found and not gone, in order
  std::vector<std::shared_ptr<net::DnsSdService>> resolving_;  // in flight
  std::set<const net::DnsSdService*> resolved_;                 // of services_, since the last scan
  bool running_ = false;
};

}  // namespace quorlane
