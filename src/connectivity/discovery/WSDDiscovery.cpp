/*
 * Discovers WSD printers in two steps: start sends one Probe datagram to the multicast group,
 * udpSocket_didReceiveData parses each reply with parseProbeMatch, and requestMetadata posts a Get
 * to the device's transport address. The HTTP completion turns the reply into a record with
 * parseMetadata and hands it to the delegate. socket_ is the state the calls share: it is set by
 * start and cleared only in udpSocketDidClose. The completion reaches this object through a weak
 * pointer, so a destroyed discoverer drops late replies.
 */
#include "connectivity/discovery/WSDDiscovery.h"

#include <cstdlib>
#include <sstream>
#include <vector>

#include "connectivity/discovery/DiscoveredPrinterRecords.h"
#include "connectivity/discovery/DiscoveryConsole.h"
#include "connectivity/network/WSDMessages.h"
#include "core/util/XmlElement.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/TextCase.h"
#include "platform/foundation/http/HttpClient.h"
#include "platform/net/PeerText.h"
#include "printing/drivers/HXDriverLibrary.h"
#include "printing/model/HXPrinter.h"

namespace quorlane {

namespace {

using namespace std::chrono_literals;
constexpr auto kProbeTimeout = 2s;
constexpr auto kReceiveTimeout = 1s;

std::string multicastAddress() {
  // QUORLANE_WSD_MULTICAST, when set, replaces the default group address.
  return env::text("QUORLANE_WSD_MULTICAST", "239.255.255.250");
}

// The first child of `parent` named `name`, else the one named `fallback`.
std::shared_ptr<XmlElement> childEither(const XmlElement& parent, std::string_view name, std::string_view fallback) {
  auto child = parent.getChild(name);
  return child ? child : parent.getChild(fallback);
}

// Gets the text two levels down, element/path1/path2. It is empty when the element or either child
// is missing, so callers test for empty rather than null.
std::string innerText(const std::shared_ptr<XmlElement>& element, std::string_view path1, std::string_view path2) {
  auto first = element ? element->getChild(path1) : nullptr;
  auto second = first ? first->getChild(path2) : nullptr;
  return second ? second->innerText() : std::string();
}

// The SOAP bodies of a reply, whichever prefix the device gives them.
std::vector<std::shared_ptr<XmlElement>> bodies(const std::shared_ptr<XmlElement>& root) {
  std::vector<std::shared_ptr<XmlElement>> found;
  if (!root) return found;
  // Only direct children of the root are searched, and only these two prefixes match.
  for (const auto& child : root->children()) {
    if (child->name() == "soap:Body" || child->name() == "SOAP-ENV:Body") found.push_back(child);
  }
  return found;
}

// Puts the maker's first word before the model unless the model already contains it, ignoring
// case: maker "ABC Co" with model "M1" gives "Abc M1", while model "abc M1" is returned unchanged.
std::string titleFor(const std::string& maker, const std::string& model) {
  const std::string makerWord = maker.substr(0, maker.find(' '));
  if (lowercase(model).find(lowercase(makerWord)) != std::string::npos) return model;
  std::string word = lowercase(makerWord);
  if (!word.empty()) word[0] = char(std::toupper(static_cast<unsigned char>(word[0])));
  return word + " " + model;
}

}  // namespace

bool isWebAddress(const std::string& url) {
  const std::string lower = lowercase(url.substr(0, 8));
  return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

WSDDiscovery::WSDDiscovery() = default;
WSDDiscovery::~WSDDiscovery() = default;

void WSDDiscovery::start() {
  if (socket_) {
    DiscoveryConsole::write("socket already running");
    return;
  }
  socket_ = std::make_unique<net::UdpSocket>(weak_from_this());
  std::string error;
  // A failure to enable broadcast is only logged; the Probe is still sent.
  if (!socket_->enableBroadcast(true, &error)) QLOG_ERROR("{}", error);
  const std::string probe = wsd::probe();
  socket_->sendData(std::vector<uint8_t>(probe.begin(), probe.end()), multicastAddress(),
                    DiscoveredPrinterRecords::wsdPort(), kProbeTimeout, kTag);
}

void WSDDiscovery::stop() {
  if (socket_) socket_->close();
}

void WSDDiscovery::udpSocket_didSendDataWithTag(net::UdpSocket& socket, long tag) {
  socket.receiveWithTimeout(kReceiveTimeout, tag);
}

void WSDDiscovery::udpSocket_didNotSendDataWithTag(net::UdpSocket&, long tag, const std::string& error) {
  QLOG_ERROR("WSDDiscovery: OnUdpSocket with tag {}, due to error: {}", tag, error);
}

void WSDDiscovery::udpSocket_didNotReceiveDataWithTag(net::UdpSocket&, long, const std::string& error) {
  QLOG_ERROR("wsd socket did not recieve data: {}", error);
}

void WSDDiscovery::udpSocketDidClose(net::UdpSocket&) {
  DiscoveryConsole::write("WSDDiscovery: OnUdpSocketDidClose");
  // The socket is dropped here, not in stop. That is what turns running() false and lets a later
  // start open a new socket.
  socket_.reset();
}

bool WSDDiscovery::udpSocket_didReceiveData(net::UdpSocket&, const std::vector<uint8_t>& data, long,
                                           const std::string& host, uint16_t port) {
  if (auto match = parseProbeMatch(std::string(data.begin(), data.end()))) {
    requestMetadata(*match, host + ":" + std::to_string(port));
  }
  // Refused, so the receive goes on collecting answers of further devices.
  return false;
}

std::optional<WSDDiscovery::ProbeMatch> WSDDiscovery::parseProbeMatch(const std::string& datagram) {
  for (const auto& body : bodies(XmlElement::elementWithData(datagram))) {
    auto matches = body->firstChild();
    // The body's first child is taken as the list of matches, and only its first ProbeMatch, under
    // either prefix, is used.
    auto match = matches ? childEither(*matches, "wsdisco:ProbeMatch", "wsd:ProbeMatch") : nullptr;
    if (!match) continue;
    auto xaddrs = childEither(*match, "wsdisco:XAddrs", "wsd:XAddrs");
    std::vector<std::string> addresses;
    std::istringstream list(xaddrs ? xaddrs->innerText() : "");
    for (std::string entry; list >> entry;) addresses.push_back(entry);
    if (addresses.empty()) continue;
    // An IPv6 literal first is passed over for the next entry.
    std::string transport =
        addresses.size() > 1 && addresses[0].find('[') != std::string::npos ? addresses[1] : addresses[0];
    // When the chosen address is not http or https, this body is skipped and the next body is
    // tried.
    if (!isWebAddress(transport)) continue;
    // A missing EndpointReference leaves the endpoint empty, and parseMetadata then names the
    // printer by host.
    return ProbeMatch{transport, innerText(match, "wsa:EndpointReference", "wsa:Address")};
  }
  return std::nullopt;
}

void WSDDiscovery::requestMetadata(const ProbeMatch& match, const std::string& host) {
  HttpRequest request;
  request.method = "POST";
  request.url = match.transportAddress;
  request.headers = {{"Content-Type", "application/soap+xml"}};
  const std::string get = wsd::get(match.endpointAddress);
  request.body.assign(get.begin(), get.end());
  HttpCallbacks callbacks;
  std::weak_ptr<WSDDiscovery> weak = weak_from_this();
  // The completion holds a weak pointer plus its own copies of host and endpoint, because it runs
  // after this call returns.
  callbacks.completion = [weak, host, endpoint = match.endpointAddress](HttpResult result) {
    if (result.error) {
      QLOG_ERROR("get printer info error: {}", *result.error);
      return;
    }
    auto self = weak.lock();
    // parseMetadata is static, so parsing runs even when this object is gone. Its result is
    // dropped in that case, and also when it is null.
    auto printer =
        parseMetadata(std::string(result.response.body.begin(), result.response.body.end()), host, endpoint);
    if (!self || !printer) return;
    if (auto delegate = self->delegate_.lock()) delegate->wsdDiscovery_ResolvedPrinter(printer, host);
  };
  HttpClient::shared().start(std::move(request), std::move(callbacks));
}

std::shared_ptr<HXPrinter> WSDDiscovery::parseMetadata(const std::string& body, const std::string& host,
                                                       const std::string& endpoint) {
  // These settings apply to every record returned. Only the title, address, ids and driver depend
  // on the reply.
  auto printer = std::make_shared<HXPrinter>();
  printer->setType(HXPrinter::kTypeWiFi);
  printer->setDiscovery(HXPrinter::kDiscoveryWsd);
  printer->setOnline(true);
  printer->setHasLandscape(true);
  bool modelSeen = false;
  for (const auto& soapBody : bodies(XmlElement::elementWithData(body))) {
    auto metadata = childEither(*soapBody, "mex:Metadata", "wsx:Metadata");
    if (!metadata) continue;
    for (const auto& section : metadata->children()) {
      const std::string dialect = section->getAttribute("Dialect").value_or("");
      // The last path segment of Dialect picks the section, so ".../ThisModel" gives "ThisModel".
      // With no '/', the whole value is used, because npos plus one is zero.
      const std::string kind = dialect.substr(dialect.rfind('/') + 1);
      if (kind == "ThisModel") {
        const std::string maker = innerText(section, "wsdp:ThisModel", "wsdp:Manufacturer");
        const std::string model = innerText(section, "wsdp:ThisModel", "wsdp:ModelName");
        // This returns at once even if an earlier section already set a title; a later ThisModel
        // section with a model overwrites the title.
        if (maker.find("Microsoft") != std::string::npos) return nullptr;  // a computer, not a printer
        if (model.empty()) continue;
        printer->setTitle(net::PeerText::clean(maker.empty() ? model : titleFor(maker, model)));
        modelSeen = true;
      } else if (kind == "Relationship") {
        auto relationship = section->getChild("wsdp:Relationship");
        if (!relationship) continue;
        for (const auto& hosted : relationship->children()) {
          auto types = hosted->getChild("wsdp:Types");
          // Only hosted services whose Types text is exactly the printer service type are used; a
          // list of several types does not match.
          if (!types || types->innerText() != "wprt:PrinterServiceType") continue;
          std::string address = innerText(hosted, "wsa:EndpointReference", "wsa:Address");
          // The same path under the other addressing prefix is tried when the first gives nothing.
          // With several printer services, the last web address wins.
          if (address.empty()) address = innerText(hosted, "addressing:EndpointReference", "addressing:Address");
          // The upload goes to this address later: nothing but the web.
          if (isWebAddress(address)) printer->setAddress(address);
        }
      }
    }
  }
  // Without a ThisModel section that names a model, no record is returned, even if a print service
  // address was found.
  if (!modelSeen) return nullptr;
  // The device's endpoint address stays when its answers come from another
  // port each time; earlier versions knew the printer by where it answered.
  printer->setPublicId(endpoint.empty() ? host : endpoint);
  if (!endpoint.empty()) printer->setFormerPublicId(host);
  printer->setProtocol("WSD/WPRT");
  // The driver is looked up from the title, so it follows whatever ThisModel set.
  printer->setDriver(HXDriverLibrary::driverForModel(printer->title()));
  return printer;
}

}  // namespace quorlane
