#pragma once
// Browses for one DNS-SD service type, resolves the services it finds one at
// a time, and tells its delegate each time the whole list is resolved. The
// browser keeps running after a report, so later arrivals and departures
// bring further reports for as long as the object lives.

#include <map>
#include <memory>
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
  const std::shared_ptr<net::DnsSdService>& currentService() const { return currentService_; }
  std::shared_ptr<NetServicesDelegate> delegate() const { return delegate_.lock(); }
  bool running() const { return running_; }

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
  void resolveService(size_t index);
  std::ptrdiff_t indexOf(const net::DnsSdService& service) const;

  std::string type_;
  std::weak_ptr<NetServicesDelegate> delegate_;
  std::shared_ptr<net::DnsSdBrowser> browser_;
  std::vector<std::shared_ptr<net::DnsSdService>> services_;
  std::shared_ptr<net::DnsSdService> currentService_;
  bool running_ = false;
  bool resolving_ = false;  // at most one resolution in flight
  size_t resolveIndex_ = 0;
};

}  // namespace quorlane
