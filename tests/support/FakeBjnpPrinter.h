#pragma once
// A BJNP printer on 127.0.0.1 written from the protocol: it answers discovery
// and identity queries and session opens over UDP, and takes data and close
// commands over TCP on the same port, keeping what arrives. It can refuse
// opens, stay silent, take only part of a block and split its replies.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "connectivity/network/BJNPCommand.h"
#include "support/AnswerGate.h"

namespace quorlane::test {

struct FakeBjnpOptions {
  std::string identity = "MFG:Canon;CMD:BJL,BJRaster3,NCCe,IVEC;MDL:MG5300 series;DES:Canon MG5300 series;";
  int refusals = 0;              // session opens refused before one is granted
  uint32_t refusalStamp = 0x2A;  // the stamp a refusal carries
  bool silent = false;           // answers no session open at all
  int16_t session = 7;
  size_t partialFirst = 0;       // the first data command acknowledges only this many bytes
  bool overAcknowledge = false;  // acknowledges more bytes than sent
  bool splitReplies = false;     // every TCP reply arrives in two pieces
  // A slow printer: it reads this many bytes a second (0: at once) into a
  // receive buffer of `receiveBuffer` bytes (0: the system's).
  size_t bytesPerSecond = 0;
  int receiveBuffer = 0;
  // A printer that stops reading once, after this many bytes over TCP, for
  // `pause`, and then reads on.
  size_t pauseAfter = SIZE_MAX;
  std::chrono::milliseconds pause{0};
  // The pause lasts until the test calls letGo() instead.
  bool pauseUntilLetGo = false;
};

class FakeBjnpPrinter {
 public:
  using Options = FakeBjnpOptions;

  FakeBjnpPrinter() : FakeBjnpPrinter(Options{}) {}
  explicit FakeBjnpPrinter(Options options) : options_(std::move(options)) {
    if (options_.pauseUntilLetGo) letGo_.close();
    udp_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    tcp_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    ::setsockopt(tcp_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    // Set before listening, so that every connection starts with it.
    if (options_.receiveBuffer > 0) {
      ::setsockopt(tcp_, SOL_SOCKET, SO_RCVBUF, &options_.receiveBuffer, sizeof(options_.receiveBuffer));
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(tcp_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    ::getsockname(tcp_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    ::bind(udp_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::listen(tcp_, 4);
    udpThread_ = std::thread([this] { serveUdp(); });
    tcpThread_ = std::thread([this] { serveTcp(); });
  }
  ~FakeBjnpPrinter() {
    stopping_ = true;
    letGo();
    udpThread_.join();
    tcpThread_.join();
    ::close(udp_);
    ::close(tcp_);
  }

  uint16_t port() const { return port_; }
  // Ends a pause that lasts until the test lets it go.
  void letGo() { letGo_.open(); }
  // The most a connection's receive buffer holds for the printer to read.
  size_t receiveBufferHolds() const {
    int bytes = 0;
    socklen_t length = sizeof(bytes);
    ::getsockopt(tcp_, SOL_SOCKET, SO_RCVBUF, &bytes, &length);
    return size_t(bytes);
  }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

  struct Seen {
    std::vector<std::vector<uint8_t>> openPayloads;
    int discoveries = 0;
    int identityQueries = 0;
    std::vector<std::vector<uint8_t>> dataPayloads;
    std::vector<int16_t> tcpSessions;  // of every data and close command
    int closes = 0;
    std::vector<uint8_t> document;  // the accepted bytes, in order
    size_t received = 0;            // every byte read over TCP, whole commands or not
    int ended = 0;                  // TCP connections the sender closed or reset
  };
  Seen seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  static std::vector<uint8_t> numberPayload(uint32_t value) {
    return {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
  }

  std::vector<uint8_t> reply(const BJNPCommand& request, std::vector<uint8_t> payload, int16_t error = 0,
                             int16_t session = 0) {
    auto answer = BJNPCommand::newCommandWithData(std::move(payload), request.dev_type() | 0x80, request.cmd_code(),
                                                  request.seq_no());
    answer->set_error_code(error);
    answer->set_session_id(session);
    return answer->toPacket();
  }

  bool readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 50) > 0;
  }

  void serveUdp() {
    while (!stopping_) {
      if (!readable(udp_)) continue;
      uint8_t buffer[2048];
      sockaddr_in from{};
      socklen_t length = sizeof(from);
      ssize_t got = ::recvfrom(udp_, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &length);
      auto request = got > 0 ? BJNPCommand::newCommandFromData(std::span(buffer, size_t(got))) : nullptr;
      if (!request) continue;
      std::vector<uint8_t> answer;
      {
        std::lock_guard lock(mutex_);
        switch (request->cmd_code()) {
          case BJNPCommand::kUdpDiscover:
            ++seen_.discoveries;
            answer = reply(*request, {0, 1, 0x08, 0x00, 0x06, 0x04});
            break;
          case BJNPCommand::kUdpGetId: {
            ++seen_.identityQueries;
            std::vector<uint8_t> payload{uint8_t((options_.identity.size() + 2) >> 8),
                                         uint8_t(options_.identity.size() + 2)};
            payload.insert(payload.end(), options_.identity.begin(), options_.identity.end());
            answer = reply(*request, payload);
            break;
          }
          case BJNPCommand::kUdpOpen:
            seen_.openPayloads.push_back(request->data().value_or(std::vector<uint8_t>{}));
            if (options_.silent) break;
            if (int(seen_.openPayloads.size()) <= options_.refusals) {
              answer = reply(*request, numberPayload(options_.refusalStamp), 0x10);
            } else {
              answer = reply(*request, {}, 0, options_.session);
            }
            break;
          default: break;
        }
      }
      if (!answer.empty()) {
        ::sendto(udp_, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&from), length);
      }
    }
  }

  size_t receivedCount() {
    std::lock_guard lock(mutex_);
    return seen_.received;
  }

  // Reads no byte for the pause (or until let go), unless the printer is
  // going.
  void pauseReading() {
    if (options_.pauseUntilLetGo) {
      letGo_.pass();
      return;
    }
    const auto until = std::chrono::steady_clock::now() + options_.pause;
    while (!stopping_ && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  void serveTcp() {
    bool paused = false;
    while (!stopping_) {
      if (!readable(tcp_)) continue;
      int peer = ::accept4(tcp_, nullptr, nullptr, SOCK_CLOEXEC);
      if (peer < 0) continue;
      std::vector<uint8_t> pending;
      while (!stopping_) {
        if (!readable(peer)) continue;
        uint8_t buffer[8192];
        // A slow printer reads a tenth of a second's bytes at a time.
        size_t part = options_.bytesPerSecond ? std::clamp<size_t>(options_.bytesPerSecond / 10, 1, sizeof(buffer))
                                              : sizeof(buffer);
        if (options_.bytesPerSecond) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!paused && options_.pauseAfter != SIZE_MAX) {
          const size_t received = receivedCount();
          if (received >= options_.pauseAfter) {
            paused = true;
            pauseReading();
          } else {
            part = std::min(part, options_.pauseAfter - received);
          }
        }
        ssize_t got = ::recv(peer, buffer, part, 0);
        if (got <= 0) break;
        {
          std::lock_guard lock(mutex_);
          seen_.received += size_t(got);
        }
        pending.insert(pending.end(), buffer, buffer + got);
        for (;;) {
          auto length = BJNPCommand::packetLength(pending);
          if (!length || *length == 0 || *length > pending.size()) break;
          auto request = BJNPCommand::newCommandFromData(pending);
          pending.erase(pending.begin(), pending.begin() + long(*length));
          sendAll(peer, answerTcp(*request));
        }
      }
      {
        std::lock_guard lock(mutex_);
        ++seen_.ended;
      }
      ::close(peer);
    }
  }

  std::vector<uint8_t> answerTcp(const BJNPCommand& request) {
    std::lock_guard lock(mutex_);
    seen_.tcpSessions.push_back(request.session_id());
    if (request.cmd_code() == BJNPCommand::kTcpClose) {
      ++seen_.closes;
      return reply(request, {});
    }
    const auto& data = request.data().value_or(std::vector<uint8_t>{});
    seen_.dataPayloads.push_back(data);
    size_t taken = data.size();
    if (seen_.dataPayloads.size() == 1 && options_.partialFirst) taken = std::min(taken, options_.partialFirst);
    seen_.document.insert(seen_.document.end(), data.begin(), data.begin() + long(taken));
    return reply(request, numberPayload(uint32_t(options_.overAcknowledge ? taken + 100 : taken)));
  }

  void sendAll(int fd, const std::vector<uint8_t>& bytes) {
    if (!options_.splitReplies) {
      ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      return;
    }
    // Across the header, with a pause, so the two pieces arrive apart.
    ::send(fd, bytes.data(), 10, MSG_NOSIGNAL);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ::send(fd, bytes.data() + 10, bytes.size() - 10, MSG_NOSIGNAL);
  }

  Options options_;
  int udp_ = -1;
  int tcp_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  Seen seen_;
  AnswerGate letGo_;
  std::thread udpThread_;
  std::thread tcpThread_;
};

}  // namespace quorlane::test
