#include "platform/net/AvahiDnsSdService.h"

#include <avahi-client/lookup.h>
#include <avahi-common/address.h>
#include <avahi-common/error.h>
#include <avahi-common/strlst.h>
#include <sys/socket.h>

#include "platform/net/AvahiConnection.h"

namespace quorlane::net {

struct AvahiResolverGlue {
  static void callback(AvahiServiceResolver*, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event, const char*,
                       const char*, const char*, const char* hostName, const AvahiAddress* address, uint16_t port,
                       AvahiStringList* txt, AvahiLookupResultFlags, void* userdata) {
    auto* self = static_cast<AvahiDnsSdService*>(userdata);
    // The outcome is reported on a later iteration, outside the daemon's
    // callback, where the resolver may be freed.
    if (event != AVAHI_RESOLVER_FOUND) {
      int error = avahi_client_errno(avahi_service_resolver_get_client(self->resolver_));
      self->timeout_ = Timer(Clock::Duration::zero(), [self, error] { self->finish(false, error); });
      return;
    }
    std::vector<SocketAddress> addresses;
    if (address) {
      char text[AVAHI_ADDRESS_STR_MAX] = "";
      avahi_address_snprint(text, sizeof text, address);
      addresses.push_back({address->proto == AVAHI_PROTO_INET ? AF_INET : AF_INET6, text, port});
    }
    std::vector<uint8_t> txtData(avahi_string_list_serialize(txt, nullptr, 0));
    if (!txtData.empty()) avahi_string_list_serialize(txt, txtData.data(), txtData.size());
    self->setResolved(hostName ? hostName : "", port, std::move(addresses), std::move(txtData));
    self->timeout_ = Timer(Clock::Duration::zero(), [self] { self->finish(true, 0); });
  }
};

AvahiDnsSdService::~AvahiDnsSdService() { stop(); }

void AvahiDnsSdService::addInstance(int interface, int protocol) { ++instances_[{interface, protocol}]; }

bool AvahiDnsSdService::removeInstance(int interface, int protocol) {
  auto it = instances_.find({interface, protocol});
  if (it != instances_.end() && --it->second <= 0) instances_.erase(it);
  return instances_.empty();
}

void AvahiDnsSdService::resolveWithTimeout(Clock::Duration timeout) {
  stop();
  int error = AVAHI_ERR_NOT_FOUND;
  AvahiClient* client = AvahiConnection::shared().client(&error);
  if (client && !instances_.empty()) {
    // Prefer an instance seen over IPv4.
    auto chosen = instances_.begin()->first;
    for (auto& [key, count] : instances_) {
      if (key.second == AVAHI_PROTO_INET) chosen = key;
    }
    resolver_ = avahi_service_resolver_new(
        client, chosen.first, chosen.second, name().c_str(), type().c_str(), domain().empty() ? nullptr : domain().c_str(),
        // Printers are reached over IPv4 only: a host that also has an IPv6
        // address must not answer with that one, or it is never listed.
        AVAHI_PROTO_INET, AvahiLookupFlags(0), &AvahiResolverGlue::callback, this);
    if (!resolver_) error = avahi_client_errno(client);
  }
  if (!resolver_) {
    // Reported on a later iteration, like every outcome.
    timeout_ = Timer(Clock::Duration::zero(), [this, error] { finish(false, error); });
    return;
  }
  timeout_ = Timer(timeout, [this] { finish(false, AVAHI_ERR_TIMEOUT); });
}

void AvahiDnsSdService::stop() {
  timeout_.cancel();
  if (resolver_) avahi_service_resolver_free(std::exchange(resolver_, nullptr));
}

void AvahiDnsSdService::connectionLost(int errorCode) {
  if (!resolver_) return;
  resolver_ = nullptr;  // freed with the client
  finish(false, errorCode);
}

void AvahiDnsSdService::finish(bool resolved, int errorCode) {
  stop();
  if (auto d = delegate()) {
    if (resolved) {
      d->netServiceDidResolveAddress(*this);
    } else {
      d->netService_didNotResolve(*this, errorCode);
    }
  }
}

}  // namespace quorlane::net
