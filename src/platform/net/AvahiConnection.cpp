#include "platform/net/AvahiConnection.h"

#include <avahi-client/client.h>
#include <avahi-common/error.h>
#include <avahi-glib/glib-watch.h>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

namespace quorlane::net {

AvahiConnection& AvahiConnection::shared() {
  static AvahiConnection* connection = new AvahiConnection();
  return *connection;
}

AvahiClient* AvahiConnection::client(int* error) {
  if (client_) return client_;
  if (!poll_) poll_ = avahi_glib_poll_new(RunLoop::main().context(), G_PRIORITY_DEFAULT);
  int code = 0;
  AvahiClientCallback callback = [](AvahiClient* c, AvahiClientState state, void*) {
    if (state == AVAHI_CLIENT_FAILURE) shared().failed(avahi_client_errno(c));
  };
  client_ = avahi_client_new(avahi_glib_poll_get(poll_), AvahiClientFlags(0), callback, nullptr, &code);
  if (!client_ && error) *error = code;
  return client_;
}

void AvahiConnection::failed(int errorCode) {
  QLOG_WARN("Avahi connection failed: {}", avahi_strerror(errorCode));
  // The client is freed on a later iteration: this runs inside its callback.
  AvahiClient* dead = client_;
  client_ = nullptr;
  auto handlers = failureHandlers_;
  for (auto& [id, handler] : handlers) handler(errorCode);
  if (dead) dispatch::main([dead] { avahi_client_free(dead); });
}

int AvahiConnection::addFailureHandler(std::function<void(int)> handler) {
  int id = nextHandler_++;
  failureHandlers_[id] = std::move(handler);
  return id;
}

void AvahiConnection::removeFailureHandler(int id) { failureHandlers_.erase(id); }

}  // namespace quorlane::net
