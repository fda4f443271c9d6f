#include "connectivity/discovery/BJNPDiscovery.h"

#include <glib.h>

#include <cstdlib>

#include "connectivity/discovery/DiscoveredPrinterRecords.h"
#include "connectivity/discovery/DiscoveryConsole.h"
#include "connectivity/network/BJNPCommand.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/Log.h"
#include "platform/net/PeerText.h"
#include "printing/drivers/HXDriverLibrary.h"
#include "printing/model/HXPrinter.h"

namespace quorlane {

namespace {

using namespace std::chrono_literals;
constexpr auto kBroadcastTimeout = 3s;
constexpr auto kQueryTimeout = 1s;
constexpr auto kReceiveTimeout = 1s;

std::string broadcastAddress() {
  return env::text("QUORLANE_BJNP_BROADCAST", "255.255.255.255");
}

// Text from the network as UTF-8, invalid sequences replaced.
std::string lenientUtf8(const uint8_t* bytes, size_t size) {
  gchar* valid = g_utf8_make_valid(reinterpret_cast<const gchar*>(bytes), gssize(size));
  std::string text(valid);
  g_free(valid);
  return text;
}

}  // namespace

BJNPDiscovery::BJNPDiscovery() = default;
BJNPDiscovery::~BJNPDiscovery() = default;

void BJNPDiscovery::start() {
  if (socket_) return;
  socket_ = std::make_unique<net::UdpSocket>(weak_from_this());
  std::string error;
  if (!socket_->enableBroadcast(true, &error)) QLOG_ERROR("{}", error);
  send(*BJNPCommand::newCommandOfType(BJNPCommand::kPrintRequest, BJNPCommand::kUdpDiscover, BJNPCommand::getSeqNo()),
       broadcastAddress(), kBroadcastTimeout);
}

void BJNPDiscovery::stop() {
  if (socket_) socket_->close();
}

void BJNPDiscovery::send(const BJNPCommand& command, const std::string& host, Clock::Duration timeout) {
  if (socket_ && !socket_->isClosed()) {
    socket_->sendData(command.toPacket(), host, DiscoveredPrinterRecords::bjnpPort(), timeout, kTag);
  }
}

void BJNPDiscovery::udpSocket_didSendDataWithTag(net::UdpSocket& socket, long tag) {
  socket.receiveWithTimeout(kReceiveTimeout, tag);
}

void BJNPDiscovery::udpSocket_didNotSendDataWithTag(net::UdpSocket&, long tag, const std::string& error) {
  QLOG_ERROR("BJNP discovery: datagram with tag {} not sent: {}", tag, error);
}

bool BJNPDiscovery::udpSocket_didReceiveData(net::UdpSocket&, const std::vector<uint8_t>& data, long,
                                            const std::string& host, uint16_t) {
  auto reply = BJNPCommand::newCommandFromData(data);
  if (!reply) return false;
  if (reply->cmd_code() == BJNPCommand::kUdpGetId) {
    if (auto printer = parsePrinterInfo(*reply, host)) {
      if (auto delegate = delegate_.lock()) delegate->bjnpDiscovery_ResolvedPrinter(printer, host);
    }
  } else if (reply->cmd_code() == BJNPCommand::kUdpDiscover) {
    send(*BJNPCommand::newCommandOfType(BJNPCommand::kPrintRequest, BJNPCommand::kUdpGetId, BJNPCommand::getSeqNo()),
         host, kQueryTimeout);
  }
  // Refused, so the receive goes on collecting answers until its time ends.
  return false;
}

void BJNPDiscovery::udpSocketDidClose(net::UdpSocket&) {
  DiscoveryConsole::write("BJNPDiscovery: socket closed");
  socket_.reset();
}

BJNPDiscovery::Identity BJNPDiscovery::parseIdentity(const std::vector<uint8_t>& payload) {
  Identity identity;
  if (payload.size() < 2) return identity;
  // The length counts its own two bytes. One that cannot (below 2) says
  // nothing of the text, which then runs to the end of the payload; a length
  // past the payload is cut to it.
  const size_t stated = size_t(payload[0] << 8 | payload[1]);
  const size_t rest = payload.size() - 2;
  const size_t length = stated < 2 ? rest : std::min(stated - 2, rest);
  const std::string text = lenientUtf8(payload.data() + 2, length);
  size_t begin = 0;
  while (begin <= text.size()) {
    size_t end = text.find(';', begin);
    if (end == std::string::npos) end = text.size();
    const std::string item = text.substr(begin, end - begin);
    begin = end + 1;
    const size_t colon = item.find(':');
    if (colon == std::string::npos) continue;
    const std::string key = item.substr(0, colon);
    std::string value = item.substr(colon + 1);
    value = value.substr(0, value.find(':'));
    if (key == "MFG" || key == "MFR" || key == "MANUFACTURER") identity.manufacturer = value;
    if (key == "MDL" || key == "MODEL") identity.model = value;
    if (key == "DES" || key == "DESCRIPTION") identity.description = value;
  }
  return identity;
}

std::shared_ptr<HXPrinter> BJNPDiscovery::parsePrinterInfo(const BJNPCommand& reply, const std::string& host) {
  const auto identity = parseIdentity(reply.data().value_or(std::vector<uint8_t>{}));
  if (!identity.model) return nullptr;
  auto printer = std::make_shared<HXPrinter>();
  printer->setType(HXPrinter::kTypeWiFi);
  printer->setDiscovery(HXPrinter::kDiscoveryBjnp);
  printer->setOnline(true);
  printer->setHasLandscape(true);
  const std::string title = net::PeerText::clean(identity.description ? *identity.description
                                                 : identity.manufacturer ? *identity.manufacturer + " " + *identity.model
                                                                         : *identity.model);
  printer->setTitle(title);
  const std::string address = host + ":" + std::to_string(DiscoveredPrinterRecords::bjnpPort());
  printer->setAddress(address);
  printer->setPublicId(address + "/(null)");
  printer->setProtocol("BJNP");
  printer->setDriver(HXDriverLibrary::driverForModel(title));
  auto canon = HXDriverLibrary::getLibrary(HXPrinter::kLibraryCanon);
  if (!canon || !canon->setDriverDetails(*printer)) return nullptr;
  return printer;
}

}  // namespace quorlane
