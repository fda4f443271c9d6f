#pragma once
// SNMP agents for unit tests: each fake host answers on its own 127.0.0.x
// address; requests sent to the "broadcast" address 127.0.0.1 are answered
// by every host, as a broadcast on a real network would be.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "connectivity/discovery/SnmpField.h"
#include "platform/net/UdpSocket.h"

namespace quorlane::test {

struct FakeSnmpHost {
  std::map<std::string, SnmpFieldPtr> objects;  // OID text to value
  std::set<int> silentFor;                      // request ids left unanswered
  std::set<int> heldFor;                        // answered only on release()
};

class FakeSnmpAgent {
 public:
  // Hosts by address (127.0.0.2 ...); binds every one to one shared port.
  explicit FakeSnmpAgent(std::map<std::string, FakeSnmpHost> hosts);
  ~FakeSnmpAgent();
  uint16_t port() const { return port_; }
  // Request ids each host received, in order.
  std::map<std::string, std::vector<int>> requests() const;
  int broadcasts() const;
  // Sends the held answers.
  void release();

 private:
  struct Endpoint;
  std::map<std::string, FakeSnmpHost> hosts_;
  std::vector<std::shared_ptr<Endpoint>> endpoints_;
  uint16_t port_ = 0;
};

std::vector<uint8_t> agentAnswer(const FakeSnmpHost& host, const std::vector<uint8_t>& request, int* requestId);

}  // namespace quorlane::test
