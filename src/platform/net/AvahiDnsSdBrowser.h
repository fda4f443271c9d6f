#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/AvahiDnsSdService.h"
#include "platform/net/DnsSdBrowser.h"

typedef struct AvahiServiceBrowser AvahiServiceBrowser;

namespace quorlane::net {

// Browses through the Avahi daemon. The daemon reports a service once per
// interface and protocol; this browser reports it once, when first seen, and
// its removal when the last sighting goes. Until the daemon says its first
// answers are all in, found services are held back and reported as one batch.
class AvahiDnsSdBrowser : public DnsSdBrowser {
 public:
  AvahiDnsSdBrowser();
  ~AvahiDnsSdBrowser() override;

  void searchForServices(const std::string& type, const std::string& domain) override;
  void stop() override;

 private:
  friend struct AvahiBrowserGlue;
  struct Event {
    bool found;
    std::shared_ptr<AvahiDnsSdService> service;
  };
  void deliver(std::vector<Event> events);
  void failed(int errorCode);

  AvahiServiceBrowser* browser_ = nullptr;
  int failureHandler_ = 0;
  std::map<std::string, std::shared_ptr<AvahiDnsSdService>> services_;  // by name
  std::vector<Event> pending_;
  bool allForNow_ = false;
  uint64_t generation_ = 0;  // reports of an earlier search are dropped
  std::shared_ptr<AvahiDnsSdBrowser*> alive_;
};

}  // namespace quorlane::net
