#pragma once
// The connection of BJNP printers. connectToAddress opens a session over UDP
// (the printer hands out a session number, refusing with a stamp to echo
// while it is busy), then the printer-language bytes travel over TCP in data
// commands of at most 4096 bytes, each acknowledged with the count of bytes
// the printer took. close ends the session.
//
// The session open blocks its thread for up to 180 seconds: the sender runs
// it on a worker. close() from another thread ends every wait at once.

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "connectivity/network/SocketConnection.h"

namespace quorlane {

class BJNPCommand;
namespace net {
class UdpChannel;
}

class BJNPSocketConnection : public SocketConnection {
 public:
  static constexpr size_t kBlockSize = 4096;
  static constexpr Clock::Duration kSessionBudget = std::chrono::seconds(180);
  static constexpr Clock::Duration kReplyWait = std::chrono::seconds(1);
  static constexpr Clock::Duration kRetryPause = std::chrono::seconds(1);
  static constexpr Clock::Duration kPartialBudget = std::chrono::seconds(120);

  BJNPSocketConnection();
  ~BJNPSocketConnection() override;

  // The session-open command for a retry count and the stamp of the
  // printer's last refusal.
  static std::shared_ptr<BJNPCommand> prepareConnectionCommand(uint32_t retryCount, uint32_t timestamp);

  // Opens the session with the printer at "host:port": UDP, then TCP. On
  // failure session_id() stays 0.
  void connectToAddress(const std::string& address) override;
  using SocketConnection::connectToAddress;

  void writeBuffered(std::span<const uint8_t> bytes) override { writeBuffered(bytes, {}); }
  bool respondsToWriteBufferedWithProgress() const override { return true; }
  void writeBuffered(std::span<const uint8_t> bytes, std::weak_ptr<DriverWriteProgressDelegate> delegate) override;
  // Sends the block in hand. An empty block answers YES unless a block failed.
  bool flush() override;
  // The printer acknowledged every block it took: the block in hand is all
  // that is left to send.
  bool finishSending() override { return flush(); }
  // Ends the session and every wait; safe to repeat, from any thread.
  void close() override;

  int16_t session_id() const { return sessionId_.load(); }
  std::string failureTitle() const override { return "Connection error"; }

 private:
  // Sends a command over TCP and waits up to `wait` for its reply.
  std::shared_ptr<BJNPCommand> sendCommand(const BJNPCommand& command, Clock::Duration wait);
  std::shared_ptr<BJNPCommand> readResponseForCommand(const BJNPCommand& request, Clock::Duration wait);
  // The session open over UDP; the granted session or 0.
  int16_t openSession(const std::string& address);
  bool sendBlock();
  bool pause(Clock::Duration span);

  std::atomic<int16_t> sessionId_{0};
  std::atomic<bool> closing_{false};
  std::atomic<bool> connectingTcp_{false};  // the base's connect closes first: not a session end
  std::mutex udpMutex_;
  std::shared_ptr<net::UdpChannel> udp_;
  std::mutex exchangeMutex_;  // one TCP command and its reply at a time
  std::vector<uint8_t> pending_;  // received bytes of a packet not yet whole
  std::vector<uint8_t> block_;    // the data block being filled (pos = its size)
  bool blockFailed_ = false;
};

}  // namespace quorlane
