#pragma once
// Finds BJNP printers: a discovery command goes to the broadcast address
// (255.255.255.255, or QUORLANE_BJNP_BROADCAST), every printer that answers
// is asked for its device identity, and each identity with a model the Canon
// library takes becomes a Wi-Fi printer record with protocol "BJNP".

#include <memory>
#include <optional>
#include <string>

#include "platform/net/UdpSocket.h"

namespace quorlane {

class BJNPCommand;
class HXPrinter;

class BJNPDiscoveryDelegate {
 public:
  virtual ~BJNPDiscoveryDelegate() = default;
  virtual void bjnpDiscovery_ResolvedPrinter(const std::shared_ptr<HXPrinter>& printer, const std::string& host) = 0;
};

class BJNPDiscovery : public net::UdpSocketDelegate, public std::enable_shared_from_this<BJNPDiscovery> {
 public:
  static constexpr long kTag = 93;

  BJNPDiscovery();
  ~BJNPDiscovery() override;

  // Broadcasts once; ignored while the socket is open.
  void start();
  void stop();
  void setDelegate(std::weak_ptr<BJNPDiscoveryDelegate> delegate) { delegate_ = std::move(delegate); }
  bool running() const { return socket_ != nullptr; }

  // The record of an identity reply from `host`; null without a model, a
  // driver or the Canon library's consent.
  static std::shared_ptr<HXPrinter> parsePrinterInfo(const BJNPCommand& reply, const std::string& host);
  // The items of an identity payload: manufacturer, model, description.
  struct Identity {
    std::optional<std::string> manufacturer, model, description;
  };
  static Identity parseIdentity(const std::vector<uint8_t>& payload);

  void udpSocket_didSendDataWithTag(net::UdpSocket& socket, long tag) override;
  void udpSocket_didNotSendDataWithTag(net::UdpSocket& socket, long tag, const std::string& error) override;
  bool udpSocket_didReceiveData(net::UdpSocket& socket, const std::vector<uint8_t>& data, long tag,
                                const std::string& host, uint16_t port) override;
  void udpSocketDidClose(net::UdpSocket& socket) override;

 private:
  void send(const BJNPCommand& command, const std::string& host, Clock::Duration timeout);

  std::unique_ptr<net::UdpSocket> socket_;
  std::weak_ptr<BJNPDiscoveryDelegate> delegate_;
};

}  // namespace quorlane
