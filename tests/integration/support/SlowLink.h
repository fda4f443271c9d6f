#pragma once
// A slow printer in front of a real one: a loopback port whose connections
// are passed on to the printer at `target`, reading what the sender writes
// the way a small or older printer does (a few KB a second into a 64 KiB
// receive buffer, with a pause while it warms up or feeds paper, or never
// again). What the printer answers goes back at once, or as late as a
// distant server's, and each side's end is passed on (a reset as a reset),
// so the sender hears the printer's own answer and close. A printer may also
// go while it holds the end of a job, as one that restarts does.

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "integration/support/LoopbackServer.h"
#include "platform/foundation/UnacknowledgedBytes.h"
#include "platform/net/TcpSocket.h"  // resolveIPv4
#include "support/AnswerGate.h"

namespace quorlane::test {

struct SlowReading {
  size_t bytesPerSecond = 20'000;
  int receiveBuffer = 64 * 1024;
  // After this many bytes of one connection it stops reading for `pause`.
  size_t pauseAfter = SIZE_MAX;
  std::chrono::seconds pause{0};
  // After this many bytes of one connection it never reads again.
  size_t stopAfter = SIZE_MAX;
  // What it reads past this many bytes of one connection reaches the printer
  // only `hold` after the first of them, as the end of a job waits in the
  // buffer of a printer busy with its start; the sender's end follows it.
  size_t holdAfter = SIZE_MAX;
  std::chrono::seconds hold{0};
  // How much later each answer reaches the sender.
  std::chrono::milliseconds answerDelay{0};
  // The pause and the hold last until the test calls letGo() instead, so
  // that what the test awaits while the printer is still surely comes first
  // however busy the machine is.
  bool untilLetGo = false;
  // This long after it began to hold, the printer is gone: both sides of
  // the connection are reset, and what it held never reaches the printer.
  std::optional<std::chrono::seconds> goneAfter = std::nullopt;
  // A connection that carried more than this many bytes ends once the
  // printer has answered on it: the printer reads no further request on it
  // and closes it, as some printers close a job's connection after their
  // answer to the document, without saying so in the answer.
  size_t closeAfterAnswerPast = SIZE_MAX;
};

class SlowLink {
 public:
  SlowLink(std::string target, SlowReading reading) : target_(std::move(target)), reading_(reading) {
    if (reading_.untilLetGo) letGo_.close();
    server_.setReceiveBuffer(reading_.receiveBuffer);
    thread_ = std::thread([this] {
      while (!stop_) {
        auto sender = server_.accept(std::chrono::milliseconds(100));
        if (!sender.valid()) continue;
        std::lock_guard lock(mutex_);
        links_.emplace_back([this, sender = std::move(sender)]() mutable { carry(std::move(sender)); });
      }
    });
  }
  ~SlowLink() {
    stop_ = true;
    letGo();
    server_.stopAccepting();
    if (thread_.joinable()) thread_.join();
    std::lock_guard lock(mutex_);
    for (auto& link : links_) link.join();
  }
  SlowLink(const SlowLink&) = delete;
  SlowLink& operator=(const SlowLink&) = delete;

  std::string address() const { return server_.address(); }
  uint16_t port() const { return server_.port(); }
  // Bytes read from senders so far, over every connection.
  size_t taken() const { return taken_; }
  // Connections still being carried: a sender's end reaches the printer only
  // once the printer has read what its buffer held.
  size_t carrying() const { return carrying_; }
  // Bytes read from senders and held back from the printer now.
  size_t holding() const { return holding_; }
  // Whether a connection's pause is over, so it reads on.
  bool readOn() const { return readOn_; }
  // Ends a pause or hold that lasts until the test lets it go.
  void letGo() { letGo_.open(); }
  // Whether a printer went while it held a job's end.
  bool gone() const { return gone_; }
  // How long the last hold lasted, until the printer read on or went.
  double heldSeconds() const { return heldSeconds_; }

 private:
  // One connection: the sender's bytes at the printer's pace, the printer's
  // answers as they come.
  void carry(Peer sender) {
    ++carrying_;
    struct Done {
      std::atomic<size_t>& count;
      ~Done() { --count; }
    } done{carrying_};
    Peer printer(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const auto colon = target_.find(':');
    auto address = net::resolveIPv4(target_.substr(0, colon), static_cast<uint16_t>(std::stoi(target_.substr(colon + 1))));
    if (!address || ::connect(printer.fd(), reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0) return;
    std::atomic<size_t> carried{0};
    std::atomic<bool> closing{false};
    std::thread answers([&] {
      std::vector<uint8_t> bytes(65536);
      while (!stop_) {
        pollfd p{printer.fd(), POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        ssize_t n = ::recv(printer.fd(), bytes.data(), bytes.size(), 0);
        if (n <= 0) break;
        std::this_thread::sleep_for(reading_.answerDelay);
        if (carried >= reading_.closeAfterAnswerPast) closing = true;
        ::send(sender.fd(), bytes.data(), static_cast<size_t>(n), MSG_NOSIGNAL);
        // The rest of the answer follows within a moment; then the printer
        // hangs up.
        pollfd more{printer.fd(), POLLIN, 0};
        if (closing && ::poll(&more, 1, 300) == 0) {
          ::shutdown(sender.fd(), SHUT_RDWR);
          ::shutdown(printer.fd(), SHUT_RDWR);
          break;
        }
      }
      ::shutdown(sender.fd(), SHUT_WR);  // the printer's end reaches the sender
    });
    const size_t perTenth = std::max<size_t>(reading_.bytesPerSecond / 10, 1);
    size_t read = 0;
    bool paused = false;
    bool reset = false;
    auto next = std::chrono::steady_clock::now();
    std::vector<uint8_t> held;
    auto heldUntil = next;
    auto heldSince = next;
    size_t holdFrom = reading_.holdAfter;
    // Passes on what was held, once its time has come, and all that follows
    // at once; false when the printer is gone.
    auto holdOver = [&] {
      return reading_.untilLetGo ? letGo_.isOpen() : std::chrono::steady_clock::now() >= heldUntil;
    };
    auto release = [&] {
      if (held.empty() || !holdOver()) return true;
      holdFrom = SIZE_MAX;
      heldSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - heldSince).count();
      const bool sent = printer.send(held);
      holding_ -= held.size();
      held.clear();
      return sent;
    };
    // The printer goes, with what it held.
    auto vanish = [&] {
      if (held.empty() || !reading_.goneAfter || std::chrono::steady_clock::now() < heldSince + *reading_.goneAfter) {
        return false;
      }
      holding_ -= held.size();
      held.clear();
      heldSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - heldSince).count();
      resetNow(sender.fd());
      resetNow(printer.fd());
      gone_ = true;
      return true;
    };
    bool vanished = false;
    while (!stop_) {
      if ((vanished = vanish())) break;
      if (!release()) break;
      if (read >= reading_.stopAfter) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        continue;
      }
      if (!paused && read >= reading_.pauseAfter) {
        paused = true;
        if (reading_.untilLetGo) {
          letGo_.pass();
        } else {
          std::this_thread::sleep_for(reading_.pause);
        }
        readOn_ = true;
        next = std::chrono::steady_clock::now();
      }
      next += std::chrono::milliseconds(100);
      std::this_thread::sleep_until(next);
      pollfd p{sender.fd(), POLLIN, 0};
      if (::poll(&p, 1, 0) == 0) continue;
      std::vector<uint8_t> part(std::min(perTenth, reading_.stopAfter - read));
      ssize_t n = ::recv(sender.fd(), part.data(), part.size(), 0);
      if (n <= 0) {  // the sender's end: the printer hears it too
        reset = n < 0 && errno == ECONNRESET;
        break;
      }
      part.resize(static_cast<size_t>(n));
      const size_t before = read;
      read += part.size();
      carried = read;
      taken_ += part.size();
      const size_t now = before >= holdFrom ? 0 : std::min(part.size(), holdFrom - before);
      if (now < part.size()) {
        if (held.empty()) {
          heldSince = std::chrono::steady_clock::now();
          heldUntil = heldSince + reading_.hold;
        }
        held.insert(held.end(), part.begin() + static_cast<std::ptrdiff_t>(now), part.end());
        holding_ += part.size() - now;
        part.resize(now);
      }
      if (closing) continue;  // a request after the answer is never read
      if (!part.empty() && !printer.send(part)) break;
    }
    // The printer reads what its buffer held before it hears the end, or
    // goes first.
    while (!held.empty() && !stop_ && !vanished && !holdOver()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      vanished = vanish();
    }
    if (!stop_ && !vanished) release();
    if (vanished) {
      // Gone already.
    } else if (reset) {
      // What the printer's own buffer took reaches it before the reset does.
      for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
           unacknowledgedBytes(printer.fd()) > 0 && std::chrono::steady_clock::now() < end && !stop_;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      resetNow(printer.fd());
    } else {
      ::shutdown(printer.fd(), SHUT_WR);
    }
    answers.join();
  }

  // Dissolving the association resets the connection at once.
  static void resetNow(int fd) {
    sockaddr none{};
    none.sa_family = AF_UNSPEC;
    ::connect(fd, &none, sizeof(none));
  }

  LoopbackServer server_;
  const std::string target_;
  const SlowReading reading_;
  std::atomic<bool> stop_{false};
  std::atomic<size_t> taken_{0};
  std::atomic<size_t> carrying_{0};
  std::atomic<size_t> holding_{0};
  std::atomic<bool> readOn_{false};
  std::atomic<bool> gone_{false};
  std::atomic<double> heldSeconds_{0};
  std::mutex mutex_;
  AnswerGate letGo_;
  std::list<std::thread> links_;
  std::thread thread_;

 public:
  // Resets every connection the link carries, the printer's side first, as
  // a printer that restarts does: the printer drops what it had of a job,
  // and each sender hears a reset at once, whatever the link still holds.
  // The link's sockets are those of this process on its port, and those
  // to the printer's.
  void resetConnections() const {
    const auto colon = target_.find(':');
    const auto printerPort = static_cast<uint16_t>(std::stoi(target_.substr(colon + 1)));
    auto portOf = [](const sockaddr_in& address) { return ntohs(address.sin_port); };
    std::vector<int> senders;
    for (int fd = 0; fd < 4096; ++fd) {
      sockaddr_in local{}, remote{};
      socklen_t length = sizeof(local), remoteLength = sizeof(remote);
      int listening = 0;
      socklen_t flagLength = sizeof(listening);
      if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0 || local.sin_family != AF_INET ||
          ::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &flagLength) != 0 || listening ||
          ::getpeername(fd, reinterpret_cast<sockaddr*>(&remote), &remoteLength) != 0) {
        continue;
      }
      sockaddr none{};
      none.sa_family = AF_UNSPEC;
      if (portOf(remote) == printerPort) ::connect(fd, &none, sizeof(none));
      if (portOf(local) == port()) senders.push_back(fd);
    }
    for (int fd : senders) {
      sockaddr none{};
      none.sa_family = AF_UNSPEC;
      ::connect(fd, &none, sizeof(none));
    }
  }
};

}  // namespace quorlane::test
