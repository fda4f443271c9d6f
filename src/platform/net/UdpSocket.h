#pragma once
// A UDP socket on the main run loop. Sends and receives carry a time limit on
// the Clock and a numeric tag; results come back to the delegate on the main
// thread, never from inside the call that asked for them.
//
// Receives are served one at a time in the order asked. Each datagram that
// arrives is offered to the receive being served together with the sender's
// host and port; the delegate accepts it (the receive ends) or refuses it (the
// receive waits on for further datagrams within its time limit).

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"

namespace quorlane::net {

class UdpSocket;

class UdpSocketDelegate {
 public:
  virtual ~UdpSocketDelegate() = default;
  virtual void udpSocket_didSendDataWithTag(UdpSocket& /*socket*/, long /*tag*/) {}
  virtual void udpSocket_didNotSendDataWithTag(UdpSocket& /*socket*/, long /*tag*/, const std::string& /*error*/) {}
  // Answers whether the datagram ends the receive with `tag`.
  virtual bool udpSocket_didReceiveData(UdpSocket& /*socket*/, const std::vector<uint8_t>& /*data*/, long /*tag*/,
                                        const std::string& /*host*/, uint16_t /*port*/) {
    return false;
  }
  virtual void udpSocket_didNotReceiveDataWithTag(UdpSocket& /*socket*/, long /*tag*/, const std::string& /*error*/) {}
  virtual void udpSocketDidClose(UdpSocket& /*socket*/) {}
};

class UdpSocket {
 public:
  // Opens an IPv4 datagram socket; main thread only.
  explicit UdpSocket(std::weak_ptr<UdpSocketDelegate> delegate);
  ~UdpSocket();
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  // Allows sends to broadcast addresses; false with `error` set when refused.
  bool enableBroadcast(bool enable, std::string* error = nullptr);
  // Binds to `port` (0: any) on `address` (empty: every address).
  bool bindToPort(uint16_t port, const std::string& address = {}, std::string* error = nullptr);
  // The local port, once bound (explicitly or by the first send); 0 before.
  uint16_t localPort() const;

  // Sends one datagram to `host` (IPv4 text or a name) and `port`.
  void sendData(std::vector<uint8_t> data, const std::string& host, uint16_t port, Clock::Duration timeout, long tag);
  void receiveWithTimeout(Clock::Duration timeout, long tag);

  // Closes the socket and drops what is queued; the delegate then gets
  // udpSocketDidClose and nothing else.
  void close();
  bool isClosed() const { return fd_ < 0; }

 private:
  struct Send {
    std::vector<uint8_t> data;
    std::string host;
    uint16_t port;
    Clock::Duration timeout;
    long tag;
  };
  struct Receive {
    Clock::Duration timeout;
    long tag;
  };

  void post(void (UdpSocket::*step)());
  void maybeStartSend();
  void trySend();
  void endSend(bool sent, const std::string& error);
  void maybeStartReceive();
  void readAvailable();
  void endReceive(bool accepted, const std::string& error);
  std::shared_ptr<UdpSocketDelegate> delegate() const { return delegate_.lock(); }

  std::weak_ptr<UdpSocketDelegate> delegate_;
  int fd_ = -1;
  bool closed_ = false;     // by close(), not by a refused socket
  std::string openError_;
  std::shared_ptr<UdpSocket*> self_;  // posted steps check it is still alive
  std::deque<Send> sends_;
  bool sending_ = false;
  Timer sendTimer_;
  std::unique_ptr<RunLoop::FdWatch> sendWatch_;
  std::deque<Receive> receives_;
  bool receiving_ = false;
  Timer receiveTimer_;
  std::unique_ptr<RunLoop::FdWatch> receiveWatch_;
};

}  // namespace quorlane::net
