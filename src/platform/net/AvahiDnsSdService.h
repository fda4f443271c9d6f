#pragma once

#include <map>
#include <utility>

#include "platform/foundation/RunLoop.h"
#include "platform/net/DnsSdService.h"

typedef struct AvahiServiceResolver AvahiServiceResolver;

namespace quorlane::net {

// A service seen by the Avahi browser, on one or more interfaces and
// protocols; resolution asks the daemon once, over IPv4 where it was seen so.
class AvahiDnsSdService : public DnsSdService {
 public:
  using DnsSdService::DnsSdService;
  ~AvahiDnsSdService() override;

  // Where the daemon saw the service; counts keep it alive until the last goes.
  void addInstance(int interface, int protocol);
  bool removeInstance(int interface, int protocol);  // true when none is left

  void resolveWithTimeout(Clock::Duration timeout) override;
  void stop() override;
  // The daemon connection is gone: its resolver with it.
  void connectionLost(int errorCode);

 private:
  friend struct AvahiResolverGlue;
  void finish(bool resolved, int errorCode);

  std::map<std::pair<int, int>, int> instances_;
  AvahiServiceResolver* resolver_ = nullptr;
  Timer timeout_;
};

}  // namespace quorlane::net
