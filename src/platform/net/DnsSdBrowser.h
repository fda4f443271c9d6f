#pragma once
// Browses for DNS-SD services of one type. Reports come on the main thread;
// services found or removed together arrive as one batch whose last report
// says that no more are coming.

#include <memory>
#include <string>

#include "platform/net/DnsSdService.h"

namespace quorlane::net {

class DnsSdBrowser;

class DnsSdBrowserDelegate {
 public:
  virtual ~DnsSdBrowserDelegate() = default;
  virtual void netServiceBrowserWillSearch(DnsSdBrowser& /*browser*/) {}
  virtual void netServiceBrowser_didFindService(DnsSdBrowser& browser, const std::shared_ptr<DnsSdService>& service,
                                                bool moreComing) = 0;
  virtual void netServiceBrowser_didRemoveService(DnsSdBrowser& browser, const std::shared_ptr<DnsSdService>& service,
                                                  bool moreComing) = 0;
  virtual void netServiceBrowserDidStopSearch(DnsSdBrowser& /*browser*/) {}
  virtual void netServiceBrowser_didNotSearch(DnsSdBrowser& browser, int errorCode) = 0;
};

class DnsSdBrowser {
 public:
  virtual ~DnsSdBrowser() = default;
  void setDelegate(std::weak_ptr<DnsSdBrowserDelegate> delegate) { delegate_ = std::move(delegate); }
  // Starts searching for `type` (such as "_ipp._tcp.") in `domain` ("" for
  // the default domains).
  virtual void searchForServices(const std::string& type, const std::string& domain) = 0;
  // Stops a search; reports the stop at once when one was running.
  virtual void stop() = 0;

 protected:
  std::shared_ptr<DnsSdBrowserDelegate> delegate() const { return delegate_.lock(); }

 private:
  std::weak_ptr<DnsSdBrowserDelegate> delegate_;
};

}  // namespace quorlane::net
