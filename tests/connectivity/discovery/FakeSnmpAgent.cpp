#include "FakeSnmpAgent.h"

#include <gtest/gtest.h>

#include <chrono>

#include "connectivity/discovery/SnmpMessage.h"
#include "connectivity/discovery/SnmpNull.h"
#include "connectivity/discovery/SnmpOid.h"
#include "connectivity/discovery/SnmpReader.h"
#include "connectivity/discovery/SnmpUtils.h"

namespace quorlane::test {

namespace {

// Splits OID text into numbers so OIDs compare arc by arc: as vectors "1.10" comes after "1.9",
// though as text it sorts first. An empty piece, as in "1..2" or an empty string, makes std::stoul
// throw.
std::vector<uint32_t> arcs(const std::string& oid) {
  std::vector<uint32_t> out;
  size_t begin = 0;
  while (begin <= oid.size()) {
    size_t dot = oid.find('.', begin);
    out.push_back(static_cast<uint32_t>(std::stoul(oid.substr(begin, dot - begin))));
    if (dot == std::string::npos) break;
    begin = dot + 1;
  }
  return out;
}

// The offset of the PDU tag in a request with community "public".
constexpr size_t kPduTagOffset = 13;

}  // namespace

std::vector<uint8_t> agentAnswer(const FakeSnmpHost& host, const std::vector<uint8_t>& request, int* requestId) {
  // The codec does not read GetNext requests, so read it as a Get.
  std::vector<uint8_t> readable = request;
  // Only a request longer than the offset is checked for the GetNext tag. The copy gets the Get
  // tag so the reader accepts it, and getNext remembers what was asked.
  bool getNext = readable.size() > kPduTagOffset && readable[kPduTagOffset] == SnmpPdu::kGetNextRequest;
  if (getNext) readable[kPduTagOffset] = SnmpPdu::kGetRequest;
  auto message = SnmpReader::read(readable);
  // An unreadable request gives an empty answer, which the caller treats as nothing to send.
  if (!message || !message->pdu()) return {};
  *requestId = message->pdu()->requestId()->value();
  // Keyed by OID text, so bindings come out in text order and a repeated OID is answered once.
  std::map<std::string, SnmpFieldPtr> answer;
  int error = 0;
  for (auto& [oid, value] : message->pdu()->fields()) {
    if (getNext) {
      // GetNext picks the smallest host OID strictly greater than the one asked. Past the last OID
      // there is no binding, only error status 2.
      const std::pair<const std::string, SnmpFieldPtr>* next = nullptr;
      for (auto& entry : host.objects) {
        if (arcs(entry.first) > arcs(oid) && (!next || arcs(entry.first) < arcs(next->first))) next = &entry;
      }
      if (next) {
        answer[next->first] = next->second;
      } else {
        error = 2;
      }
    } else if (auto found = host.objects.find(oid); found != host.objects.end()) {
      answer[oid] = found->second;
    } else {
      // A Get for an unknown OID still gets a binding with a null value, and sets error status 2.
      answer[oid] = SnmpNull::object();
      error = 2;
    }
  }
  // Built by hand, as the codec writes no error status of its own.
  auto bindings = SnmpPdu::objectWithType(SnmpPdu::kGetResponse, *requestId, answer)->varbindList()->encode();
  SnmpBytes content;
  // Request id, error status, error index and bindings, in that order. The index is 1 whenever any
  // lookup failed.
  for (auto part : {SnmpInteger(*requestId).encode(), SnmpInteger(error).encode(), SnmpInteger(error ? 1 : 0).encode(),
                    bindings}) {
    content.insert(content.end(), part.begin(), part.end());
  }
  // The message is version 0, community "public" and the PDU, wrapped in one outer sequence.
  SnmpBytes body = SnmpInteger(0).encode();
  auto community = SnmpOctetString::objectWithString("public")->encode();
  auto pdu = SnmpUtils::encodeObject(SnmpPdu::kGetResponse, content);
  body.insert(body.end(), community.begin(), community.end());
  body.insert(body.end(), pdu.begin(), pdu.end());
  auto bytes = SnmpUtils::encodeObject(0x30, body);
  return bytes;
}

struct FakeSnmpAgent::Endpoint : net::UdpSocketDelegate, std::enable_shared_from_this<Endpoint> {
  FakeSnmpAgent* agent = nullptr;
  std::string address;  // empty: the broadcast endpoint
  std::unique_ptr<net::UdpSocket> socket;
  std::vector<int> received;
  int broadcasts = 0;
  struct Held {
    std::vector<uint8_t> data;
    std::string host;
    uint16_t port;
  };
  std::vector<Held> held;

  // One receive that stays open for the life of the test.
  void listen() { socket->receiveWithTimeout(std::chrono::hours(24), 0); }

  void answerFrom(const std::string& hostAddress, const std::vector<uint8_t>& data, const std::string& to,
                  uint16_t port) {
    auto& host = agent->hosts_.at(hostAddress);
    int id = 0;
    auto answer = agentAnswer(host, data, &id);
    if (answer.empty()) return;
    Endpoint* from = nullptr;
    // The reply goes out from the host's own endpoint, even when the request came in on the
    // broadcast endpoint. The constructor makes one endpoint per host, so one is found.
    for (auto& e : agent->endpoints_) {
      if (e->address == hostAddress) from = e.get();
    }
    // The id is recorded before silentFor and heldFor are checked, so requests() lists unanswered
    // requests too.
    from->received.push_back(id);
    if (host.silentFor.count(id)) return;
    if (host.heldFor.count(id)) {
      from->held.push_back({answer, to, port});
      return;
    }
    from->socket->sendData(answer, to, port, std::chrono::seconds(1), 0);
  }

  bool udpSocket_didReceiveData(net::UdpSocket&, const std::vector<uint8_t>& data, long, const std::string& from,
                                uint16_t port) override {
    if (address.empty()) {
      ++broadcasts;
      // A broadcast is answered by every host, in address order.
      for (auto& [hostAddress, _] : agent->hosts_) answerFrom(hostAddress, data, from, port);
    } else {
      answerFrom(address, data, from, port);
    }
    return false;  // keep listening
  }
};

FakeSnmpAgent::FakeSnmpAgent(std::map<std::string, FakeSnmpHost> hosts) : hosts_(std::move(hosts)) {
  auto make = [this](const std::string& address, const std::string& bindAddress) {
    auto e = std::make_shared<Endpoint>();
    e->agent = this;
    e->address = address;
    // The endpoint is its own socket delegate, and agent points to the FakeSnmpAgent whose
    // endpoints_ owns it.
    e->socket = std::make_unique<net::UdpSocket>(e);
    std::string error;
    EXPECT_TRUE(e->socket->bindToPort(port_, bindAddress, &error)) << bindAddress << ": " << error;
    // The first bind, made while port_ is 0, takes its port from the socket; every later endpoint
    // binds to that same port.
    if (!port_) port_ = e->socket->localPort();
    e->listen();
    endpoints_.push_back(e);
  };
  // Made first, so endpoints_.front() is the broadcast endpoint that broadcasts() reads.
  make({}, "127.0.0.1");
  for (auto& [address, _] : hosts_) make(address, address);
}

FakeSnmpAgent::~FakeSnmpAgent() = default;

std::map<std::string, std::vector<int>> FakeSnmpAgent::requests() const {
  std::map<std::string, std::vector<int>> out;
  for (auto& e : endpoints_) {
    // The broadcast endpoint is left out, as ids are recorded only on host endpoints.
    if (!e->address.empty()) out[e->address] = e->received;
  }
  return out;
}

int FakeSnmpAgent::broadcasts() const { return endpoints_.front()->broadcasts; }

void FakeSnmpAgent::release() {
  for (auto& e : endpoints_) {
    for (auto& h : e->held) e->socket->sendData(h.data, h.host, h.port, std::chrono::seconds(1), 0);
    // Cleared after sending, so a second release() sends nothing new.
    e->held.clear();
  }
}

}  // namespace quorlane::test
