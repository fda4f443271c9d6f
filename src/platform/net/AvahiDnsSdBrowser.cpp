#include "platform/net/AvahiDnsSdBrowser.h"

#include <avahi-client/lookup.h>
#include <avahi-common/error.h>

#include "platform/foundation/RunLoop.h"
#include "platform/net/AvahiConnection.h"

namespace quorlane::net {

namespace {

// "_ipp._tcp." names the type as the daemon does, without the final dot.
std::string avahiType(const std::string& type) {
  return !type.empty() && type.back() == '.' ? type.substr(0, type.size() - 1) : type;
}

}  // namespace

struct AvahiBrowserGlue {
  static void callback(AvahiServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol, AvahiBrowserEvent event,
                       const char* name, const char* type, const char* domain, AvahiLookupResultFlags,
                       void* userdata) {
    auto* self = static_cast<AvahiDnsSdBrowser*>(userdata);
    switch (event) {
      case AVAHI_BROWSER_NEW: {
        auto& service = self->services_[name];
        bool isNew = !service;
        if (isNew) service = std::make_shared<AvahiDnsSdService>(name, std::string(type) + ".", domain ? domain : "");
        service->addInstance(interface, protocol);
        if (isNew) self->pending_.push_back({true, service});
        break;
      }
      case AVAHI_BROWSER_REMOVE: {
        auto it = self->services_.find(name);
        if (it == self->services_.end() || !it->second->removeInstance(interface, protocol)) return;
        auto service = it->second;
        self->services_.erase(it);
        self->pending_.push_back({false, service});
        break;
      }
      case AVAHI_BROWSER_ALL_FOR_NOW:
        self->allForNow_ = true;
        break;
      case AVAHI_BROWSER_FAILURE: {
        int error = avahi_client_errno(avahi_service_browser_get_client(self->browser_));
        std::weak_ptr<AvahiDnsSdBrowser*> alive = self->alive_;
        dispatch::main([alive, error] {
          if (auto s = alive.lock()) (*s)->failed(error);
        });
        return;
      }
      case AVAHI_BROWSER_CACHE_EXHAUSTED:
        return;
    }
    if (!self->allForNow_ || self->pending_.empty()) return;
    // Report outside the daemon's callback.
    std::weak_ptr<AvahiDnsSdBrowser*> alive = self->alive_;
    dispatch::main([alive, generation = self->generation_, events = std::exchange(self->pending_, {})]() mutable {
      if (auto s = alive.lock(); s && (*s)->generation_ == generation) (*s)->deliver(std::move(events));
    });
  }
};

AvahiDnsSdBrowser::AvahiDnsSdBrowser() : alive_(std::make_shared<AvahiDnsSdBrowser*>(this)) {
  failureHandler_ = AvahiConnection::shared().addFailureHandler([this](int error) {
    bool searching = browser_ != nullptr;
    browser_ = nullptr;  // freed with the client
    for (auto& [name, service] : services_) service->connectionLost(error);
    if (searching) failed(error);
  });
}

AvahiDnsSdBrowser::~AvahiDnsSdBrowser() {
  alive_.reset();
  AvahiConnection::shared().removeFailureHandler(failureHandler_);
  if (browser_) avahi_service_browser_free(browser_);
}

void AvahiDnsSdBrowser::searchForServices(const std::string& type, const std::string& domain) {
  stop();
  if (auto d = delegate()) d->netServiceBrowserWillSearch(*this);
  int error = AVAHI_ERR_NOT_FOUND;
  if (AvahiClient* client = AvahiConnection::shared().client(&error)) {
    browser_ = avahi_service_browser_new(client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, avahiType(type).c_str(),
                                         domain.empty() ? nullptr : domain.c_str(), AvahiLookupFlags(0),
                                         &AvahiBrowserGlue::callback, this);
    if (!browser_) error = avahi_client_errno(client);
  }
  if (browser_) return;
  std::weak_ptr<AvahiDnsSdBrowser*> alive = alive_;
  dispatch::main([alive, error] {
    if (auto s = alive.lock()) (*s)->failed(error);
  });
}

void AvahiDnsSdBrowser::stop() {
  if (!browser_) return;
  ++generation_;
  avahi_service_browser_free(std::exchange(browser_, nullptr));
  for (auto& [name, service] : services_) service->stop();
  services_.clear();
  pending_.clear();
  allForNow_ = false;
  if (auto d = delegate()) d->netServiceBrowserDidStopSearch(*this);
}

void AvahiDnsSdBrowser::deliver(std::vector<Event> events) {
  for (size_t i = 0; i < events.size(); ++i) {
    auto d = delegate();
    if (!d) return;
    bool moreComing = i + 1 < events.size();
    if (events[i].found) {
      d->netServiceBrowser_didFindService(*this, events[i].service, moreComing);
    } else {
      d->netServiceBrowser_didRemoveService(*this, events[i].service, moreComing);
    }
  }
}

void AvahiDnsSdBrowser::failed(int errorCode) {
  ++generation_;
  if (browser_) avahi_service_browser_free(std::exchange(browser_, nullptr));
  services_.clear();
  pending_.clear();
  allForNow_ = false;
  if (auto d = delegate()) d->netServiceBrowser_didNotSearch(*this, errorCode);
}

}  // namespace quorlane::net
