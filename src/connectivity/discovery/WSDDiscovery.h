#pragma once
// Finds printers that speak Web Services on Devices: one WS-Discovery Probe
// goes to the multicast group (239.255.255.250, or QUORLANE_WSD_MULTICAST),
// every device that answers within a second is asked for its metadata over
// HTTP, and each device with a model becomes a record with protocol
// "WSD/WPRT" whose address is its print service's URL.

#include <memory>
#include <optional>
#include <string>

#include "platform/net/UdpSocket.h"

namespace quorlane {

class HXPrinter;

class WSDDiscoveryDelegate {
 public:
  virtual ~WSDDiscoveryDelegate() = default;
  virtual void wsdDiscovery_ResolvedPrinter(const std::shared_ptr<HXPrinter>& printer, const std::string& host) = 0;
};

class WSDDiscovery : public net::UdpSocketDelegate, public std::enable_shared_from_this<WSDDiscovery> {
 public:
  static constexpr long kTag = 94;

  WSDDiscovery();
  ~WSDDiscovery() override;

  void start();
  void stop();
  void setDelegate(std::weak_ptr<WSDDiscoveryDelegate> delegate) { delegate_ = std::move(delegate); }
  bool running() const { return socket_ != nullptr; }

  // What a ProbeMatch names: where to ask (an http or https URL) and the
  // device's endpoint address; none for an answer without a usable match.
  struct ProbeMatch {
    std::string transportAddress;
    std::string endpointAddress;
  };
  static std::optional<ProbeMatch> parseProbeMatch(const std::string& datagram);
  // The record the metadata reply describes; null for a computer, a device
  // without a model or a reply that is no metadata. `host` is "host:port" of
  // the device's UDP answer, `endpoint` its EndpointReference address, which
  // names the printer (none: the printer is named by `host`).
  static std::shared_ptr<HXPrinter> parseMetadata(const std::string& body, const std::string& host,
                                                  const std::string& endpoint = {});

  void udpSocket_didSendDataWithTag(net::UdpSocket& socket, long tag) override;
  void udpSocket_didNotSendDataWithTag(net::UdpSocket& socket, long tag, const std::string& error) override;
  bool udpSocket_didReceiveData(net::UdpSocket& socket, const std::vector<uint8_t>& data, long tag,
                                const std::string& host, uint16_t port) override;
  void udpSocket_didNotReceiveDataWithTag(net::UdpSocket& socket, long tag, const std::string& error) override;
  void udpSocketDidClose(net::UdpSocket& socket) override;

 private:
  void requestMetadata(const ProbeMatch& match, const std::string& host);

  std::unique_ptr<net::UdpSocket> socket_;
  std::weak_ptr<WSDDiscoveryDelegate> delegate_;
};

// Whether a URL from the network may be used as an HTTP request target.
bool isWebAddress(const std::string& url);

}  // namespace quorlane
