#pragma once
// The process's one connection to the Avahi daemon, polled on the main run
// loop's GLib context. It is made on first use and again after the daemon
// went away.

#include <functional>
#include <map>

typedef struct AvahiClient AvahiClient;
typedef struct AvahiGLibPoll AvahiGLibPoll;

namespace quorlane::net {

class AvahiConnection {
 public:
  static AvahiConnection& shared();

  // The running client, or null with the Avahi error code in `error`.
  AvahiClient* client(int* error);
  // Called when the connection fails; the returned id removes the handler.
  int addFailureHandler(std::function<void(int errorCode)> handler);
  void removeFailureHandler(int id);

 private:
  AvahiConnection() = default;
  void failed(int errorCode);

  AvahiGLibPoll* poll_ = nullptr;
  AvahiClient* client_ = nullptr;
  std::map<int, std::function<void(int)>> failureHandlers_;
  int nextHandler_ = 1;
};

}  // namespace quorlane::net
