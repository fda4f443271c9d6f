#include "connectivity/discovery/SnmpDiscovery.h"

#include <cstdlib>

#include "connectivity/discovery/SnmpMessage.h"
#include "connectivity/discovery/SnmpNull.h"
#include "connectivity/discovery/SnmpOid.h"
#include "connectivity/discovery/SnmpReader.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/Log.h"

namespace quorlane {

namespace {

using namespace std::chrono_literals;

constexpr auto kTimeLimit = 1s;
const std::string kSysName = "1.3.6.1.2.1.1.5.0";
const std::string kSysLocation = "1.3.6.1.2.1.1.6.0";
const std::string kSysObjectId = "1.3.6.1.2.1.1.2.0";
const std::string kDeviceDescr = "1.3.6.1.2.1.25.3.2.1.3.1";
const std::string kPrinterName = "1.3.6.1.4.1.2699.1.2.1.2.1.1.2.1";
const std::string kPrinterDeviceId = "1.3.6.1.4.1.2699.1.2.1.2.1.1.3.1";
constexpr int kFirstVendorRequest = 7;

// The text of an OCTET STRING binding; none for another type or invalid UTF-8.
std::optional<std::string> text(const SnmpFieldPtr& value) {
  auto octets = std::dynamic_pointer_cast<SnmpOctetString>(value);
  return octets ? octets->stringValue() : std::nullopt;
}

}  // namespace

SnmpDiscovery::SnmpDiscovery()
    : broadcastAddress_(env::text("QUORLANE_SNMP_BROADCAST", "255.255.255.255")),
      port_(env::port("QUORLANE_SNMP_PORT", 161)) {}

const std::vector<std::string>& SnmpDiscovery::ieee1284Oids() {
  static const std::vector<std::string> oids = {
      "1.3.6.1.4.1.11.2.3.9.1.1.7.0",     "1.3.6.1.4.1.2435.2.3.9.1.1.7.0", "1.3.6.1.4.1.236.11.5.1.1.1.26.0",
      "1.3.6.1.4.1.641.2.1.2.1.3.1",      "1.3.6.1.4.1.253.8.51.1.2.1.20.1", "1.3.6.1.4.1.1248.1.2.2.1.1.1.1.1",
      "1.3.6.1.4.1.367.3.2.1.1.1.11.0"};
  return oids;
}

std::vector<uint8_t> SnmpDiscovery::requestData(int requestId, const std::vector<std::string>& oids) {
  std::map<std::string, SnmpFieldPtr> fields;
  for (auto& oid : oids) fields[oid] = SnmpNull::object();
  auto type = requestId == 6 ? SnmpPdu::kGetNextRequest : SnmpPdu::kGetRequest;
  return SnmpMessage::objectWithVersion(0, "public", SnmpPdu::objectWithType(type, requestId, fields))->encode();
}

void SnmpDiscovery::start() {
  if (socket_) {
    QLOG_INFO("SNMP already running");
    return;
  }
  // Only answers of this cycle count: a printer that has stopped answering
  // must not be reported again from what it said before.
  responses_.clear();
  unanswered_.clear();
  resolving_.clear();
  broadcastsOver_ = false;
  socket_ = std::make_unique<net::UdpSocket>(weak_from_this());
  std::string error;
  if (!socket_->enableBroadcast(true, &error)) QLOG_ERROR("{}", error);
  sendRequest(1, {}, {kSysName, kSysLocation, kSysObjectId});
}

void SnmpDiscovery::stop() {
  if (!socket_) return;
  socket_->close();
  sends_.clear();
  receives_.clear();
  awaiting_.clear();
  unanswered_.clear();
}

void SnmpDiscovery::udpSocketDidClose(net::UdpSocket&) { socket_.reset(); }

void SnmpDiscovery::sendRequest(int id, const std::string& host, const std::vector<std::string>& oids) {
  if (!socket_ || socket_->isClosed()) return;
  Request request{id, host};
  sends_.push_back(request);
  awaiting_.insert(request);
  unanswered_.insert(request);
  socket_->sendData(requestData(id, oids), host.empty() ? broadcastAddress_ : host, port_, kTimeLimit, id);
}

void SnmpDiscovery::sendVendorRequests(const std::string& host) {
  const auto& oids = ieee1284Oids();
  for (size_t i = 0; i < oids.size(); ++i) sendRequest(kFirstVendorRequest + static_cast<int>(i), host, {oids[i]});
}

void SnmpDiscovery::udpSocket_didSendDataWithTag(net::UdpSocket& socket, long tag) {
  if (sends_.empty()) return;
  receives_.push_back(sends_.front());
  sends_.pop_front();
  socket.receiveWithTimeout(kTimeLimit, tag);
}

void SnmpDiscovery::udpSocket_didNotSendDataWithTag(net::UdpSocket&, long tag, const std::string& error) {
  QLOG_ERROR("didNotSendDataWithTag:{} dueToError:{}", tag, error);
  if (sends_.empty()) return;
  Request request = sends_.front();
  sends_.pop_front();
  handleTimeout(request);
}

bool SnmpDiscovery::udpSocket_didReceiveData(net::UdpSocket&, const std::vector<uint8_t>& data, long,
                                             const std::string& host, uint16_t) {
  auto message = SnmpReader::read(data);
  if (!message || !message->pdu() || receives_.empty()) return false;
  int id = message->pdu()->requestId()->value();
  QLOG_INFO("Finish request tag: {}", id);
  // An answer belongs to the request its id names, from the host it came from;
  // answers of several hosts may cross, so the receive being served is not
  // necessarily the one the answer is for.
  const Request served = receives_.front();
  bool broadcast = id >= 1 && id <= 3;
  Request answered{id, broadcast ? std::string() : host};
  // An answer counts while the search runs, also after its own receive
  // has timed out: a slow agent answers every broadcast a little late.
  if (!unanswered_.count(answered)) return false;
  if (!broadcast) {
    awaiting_.erase(answered);
    unanswered_.erase(answered);
  }
  handleAnswer(id, host, *message);
  if (broadcast && broadcastsOver_) resolve(host);
  // Broadcast receives keep collecting answers of further hosts for their full time.
  if (broadcast || !(answered == served)) return false;
  if (!receives_.empty()) receives_.pop_front();
  listenWhileIdle();
  return true;
}

void SnmpDiscovery::udpSocket_didNotReceiveDataWithTag(net::UdpSocket&, long tag, const std::string& error) {
  QLOG_WARN("SNMP: didNotReceiveDataWithTag:{} dueToError:\"{}\"", tag, error);
  if (receives_.empty()) return;
  Request request = receives_.front();
  receives_.pop_front();
  handleTimeout(request);
  listenWhileIdle();
}

void SnmpDiscovery::listenWhileIdle() {
  if (!socket_ || socket_->isClosed() || !sends_.empty() || !receives_.empty()) return;
  // Id 0 names no request: the receive only takes in late answers.
  receives_.push_back({0, {}});
  socket_->receiveWithTimeout(kTimeLimit, 0);
}

void SnmpDiscovery::resolve(const std::string& host) {
  auto delegate = delegate_.lock();
  if (!delegate || !resolving_.insert(host).second) return;
  auto& record = responses_[host];
  auto name = record.find("sysName");
  auto sysName = name == record.end() ? std::nullopt : std::optional<std::string>(name->second);
  if (delegate->snmpDiscovery_NeedToResolvePrinter(sysName, host)) sendRequest(4, host, {kDeviceDescr});
}

void SnmpDiscovery::handleTimeout(const Request& request) {
  // An answer that already came (through another receive) makes this no time-out.
  if (!awaiting_.erase(request)) return;
  switch (request.id) {
    case 1: sendRequest(2, {}, {kSysName, kSysObjectId}); break;
    case 2: sendRequest(3, {}, {kSysName}); break;
    case 3: {
      broadcastsOver_ = true;
      std::vector<std::string> hosts;
      for (const auto& [host, record] : responses_) hosts.push_back(host);
      for (const auto& host : hosts) resolve(host);
      break;
    }
    // A printer that cannot answer the GetNext (or answers with a type the
    // reader refuses) may still carry a vendor object.
    case 6: sendVendorRequests(request.host); break;
    default: break;
  }
}

void SnmpDiscovery::handleAnswer(int id, const std::string& host, const SnmpMessage& message) {
  SnmpRecord& record = responses_[host];
  if (id >= 1 && id <= 3) {
    storeSystemGroup(message, record);
    return;
  }
  if (id == 4) {
    readStringResponse(message, record, kDeviceDescr, "deviceDescr");
    sendRequest(5, host, {kPrinterName, kPrinterDeviceId});
  } else if (id == 5) {
    readStringResponse(message, record, kPrinterName, "printerName");
    if (readStringResponse(message, record, kPrinterDeviceId, "deviceID")) {
      reportResolved(host);
    } else if (auto objectId = record.find("sysObjectID"); objectId != record.end()) {
      sendRequest(6, host, {objectId->second});
    } else {
      sendVendorRequests(host);
    }
  } else if (id == 6) {
    std::string objectId = record.count("sysObjectID") ? record["sysObjectID"] : std::string();
    if (readStringResponse(message, record, objectId, "deviceID", true)) {
      reportResolved(host);
    } else {
      sendVendorRequests(host);
    }
  } else if (id >= kFirstVendorRequest && id < kFirstVendorRequest + static_cast<int>(ieee1284Oids().size())) {
    if (readStringResponse(message, record, ieee1284Oids()[static_cast<size_t>(id - kFirstVendorRequest)], "deviceID")) {
      reportResolved(host);
    }
  }
}

void SnmpDiscovery::storeSystemGroup(const SnmpMessage& message, SnmpRecord& record) {
  auto fields = message.pdu()->fields();
  for (auto& [oid, key] : {std::pair{kSysName, "sysName"}, std::pair{kSysLocation, "sysLocation"}}) {
    auto found = fields.find(oid);
    if (found == fields.end() || !std::dynamic_pointer_cast<SnmpOctetString>(found->second)) continue;
    if (auto value = text(found->second)) {
      record[key] = *value;
    } else {
      record.erase(key);
    }
  }
  if (auto found = fields.find(kSysObjectId); found != fields.end()) {
    if (auto oid = std::dynamic_pointer_cast<SnmpOid>(found->second)) record["sysObjectID"] = oid->value();
  }
}

bool SnmpDiscovery::readStringResponse(const SnmpMessage& message, SnmpRecord& record, const std::string& oid,
                                       const std::string& field, bool acceptFollowing) {
  auto pdu = message.pdu();
  if (pdu->error()->value() != 0) return false;
  auto fields = pdu->fields();
  auto found = fields.find(oid);
  // A GetNext answers under the object that follows the one asked for.
  if (found == fields.end() && acceptFollowing && fields.size() == 1) found = fields.begin();
  if (found == fields.end()) {
    QLOG_ERROR("Failed to find OID: {}", oid);
    return false;
  }
  if (!std::dynamic_pointer_cast<SnmpOctetString>(found->second)) return false;
  if (auto value = text(found->second)) {
    record[field] = *value;
  } else {
    record.erase(field);
  }
  return true;
}

void SnmpDiscovery::reportResolved(const std::string& host) {
  if (auto delegate = delegate_.lock()) delegate->snmpDiscovery_ResolvedPrinter(responses_[host], host);
}

}  // namespace quorlane
