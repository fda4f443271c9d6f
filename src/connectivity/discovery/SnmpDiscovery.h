#pragma once
// Finds printers by SNMPv1: three broadcasts for the system group, then, per
// host the delegate wants, requests for the device description, the printer
// name and an IEEE 1284 device ID (printer MIB first, vendor objects last).

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/net/UdpSocket.h"

namespace quorlane {

class SnmpMessage;

// Answer record of one host: "sysName", "sysLocation", "sysObjectID",
// "deviceDescr", "printerName", "deviceID".
using SnmpRecord = std::map<std::string, std::string>;

class SnmpDiscoveryDelegate {
 public:
  virtual ~SnmpDiscoveryDelegate() = default;
  // Answers whether `host` should be asked for its identity.
  virtual bool snmpDiscovery_NeedToResolvePrinter(const std::optional<std::string>& sysName, const std::string& host) = 0;
  virtual void snmpDiscovery_ResolvedPrinter(const SnmpRecord& record, const std::string& host) = 0;
};

class SnmpDiscovery : public net::UdpSocketDelegate, public std::enable_shared_from_this<SnmpDiscovery> {
 public:
  // Where requests go: QUORLANE_SNMP_BROADCAST (default 255.255.255.255) and
  // QUORLANE_SNMP_PORT (default 161), so tests can aim them at loopback.
  SnmpDiscovery();

  void start();
  void stop();
  bool running() const { return socket_ != nullptr; }

  void setDelegate(std::weak_ptr<SnmpDiscoveryDelegate> delegate) { delegate_ = std::move(delegate); }
  void setBroadcastAddress(std::string address) { broadcastAddress_ = std::move(address); }
  void setPort(uint16_t port) { port_ = port; }
  const std::map<std::string, SnmpRecord>& responses() const { return responses_; }

  // The vendor objects asked last, request ids 7 to 13 in this order.
  static const std::vector<std::string>& ieee1284Oids();
  // The message of request `requestId` for `oids` (GetNextRequest for 6).
  static std::vector<uint8_t> requestData(int requestId, const std::vector<std::string>& oids);

  // UdpSocketDelegate
  void udpSocket_didSendDataWithTag(net::UdpSocket& socket, long tag) override;
  void udpSocket_didNotSendDataWithTag(net::UdpSocket& socket, long tag, const std::string& error) override;
  bool udpSocket_didReceiveData(net::UdpSocket& socket, const std::vector<uint8_t>& data, long tag,
                                const std::string& host, uint16_t port) override;
  void udpSocket_didNotReceiveDataWithTag(net::UdpSocket& socket, long tag, const std::string& error) override;
  void udpSocketDidClose(net::UdpSocket& socket) override;

 private:
  // One request on its way: its id and the host it went to (empty for a broadcast).
  struct Request {
    int id;
    std::string host;
    auto operator<=>(const Request&) const = default;
  };

  void sendRequest(int id, const std::string& host, const std::vector<std::string>& oids);
  void sendVendorRequests(const std::string& host);
  void handleAnswer(int id, const std::string& host, const SnmpMessage& message);
  void handleTimeout(const Request& request);
  // Asks the host for its details once the broadcasts are over, at most
  // once a search.
  void resolve(const std::string& host);
  // Keeps a receive open while nothing else is asked, so an answer that
  // comes after its own request's time still arrives within the search.
  void listenWhileIdle();
  void storeSystemGroup(const SnmpMessage& message, SnmpRecord& record);
  bool readStringResponse(const SnmpMessage& message, SnmpRecord& record, const std::string& oid,
                          const std::string& field, bool acceptFollowing = false);
  void reportResolved(const std::string& host);

  std::weak_ptr<SnmpDiscoveryDelegate> delegate_;
  std::unique_ptr<net::UdpSocket> socket_;
  std::string broadcastAddress_;
  uint16_t port_;
  std::map<std::string, SnmpRecord> responses_;
  std::deque<Request> sends_;     // in the order the socket reports them
  std::deque<Request> receives_;  // in the order the socket serves them
  std::set<Request> awaiting_;    // requests whose answer has not come
  std::set<Request> unanswered_;  // requests of this search whose answer has not come, timed out or not
  std::set<std::string> resolving_;  // hosts asked for their details in this search
  bool broadcastsOver_ = false;
};

}  // namespace quorlane
