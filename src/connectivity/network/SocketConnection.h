#pragma once
// The TCP connection through which printer-language bytes reach a printer.
// Driver libraries write to it with writeBuffered() and flush(); the LPD
// sender also reads one-byte acknowledgements. Small writes are coalesced into
// sends of about 1024 bytes.
//
// A failed connect, a failed or short send and a peer that closed are kept as
// the connection's failure until the next connect, so a sender learns of them
// after the page even when the driver library ignored the flush result.

#include <netinet/in.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "printing/drivers/DriverConnection.h"

namespace quorlane {

namespace net {
class TcpSocket;
}

class SocketConnection : public DriverConnection, public std::enable_shared_from_this<SocketConnection> {
 public:
  static constexpr size_t kBufferCapacity = 1024;
  static constexpr Clock::Duration kConnectLimit = std::chrono::seconds(10);
  // A send fails once the printer has taken no byte for the idle limit of
  // every peer, the HTTP client's: long enough for a printer that stops
  // reading while it warms up or feeds paper.
  static Clock::Duration writeLimit();
  static constexpr Clock::Duration kReadLimit = std::chrono::seconds(5);
  // How long a printer that took every byte may keep the connection open
  // before the job counts as delivered.
  static constexpr Clock::Duration kCloseLimit = std::chrono::seconds(5);

  // Becomes the live connection.
  SocketConnection();
  // Closes, and clears the live-connection reference.
  virtual ~SocketConnection();
  SocketConnection(const SocketConnection&) = delete;
  SocketConnection& operator=(const SocketConnection&) = delete;

  // Connects to "host:port" (IPv4), closing an open socket first. Blocks the
  // calling thread up to 10 seconds; a failure is logged and recorded.
  virtual void connectToAddress(const std::string& address);
  // The same from the main thread without blocking it; `done` runs on the
  // main thread once the attempt has ended, however it ended.
  void connectToAddress(const std::string& address, std::function<void()> done);

  // Sends every byte, for as long as the printer keeps taking them; fails
  // once it has taken none for writeLimit(). Answers whether it succeeded.
  bool write(std::span<const uint8_t> bytes);
  // Queues bytes behind earlier ones, sending the queue first when the new
  // bytes would take it past 1024 bytes.
  void writeBuffered(std::span<const uint8_t> bytes) override;
  using DriverConnection::writeBuffered;
  // Sends the queue; NO for an empty queue or a failed send. The queue is
  // emptied either way.
  bool flush() override;
  // Blocks until the printer has taken every byte written, so that a wait
  // for its answer to them starts when it has them; false when it stopped
  // taking bytes for writeLimit() or the connection broke (recorded).
  bool awaitTaken();
  // Waits up to 5 seconds (or `limit`) for bytes: what arrived, empty bytes
  // when the printer closed the connection, none when nothing came or the
  // socket is not usable.
  std::optional<std::vector<uint8_t>> read();
  std::optional<std::vector<uint8_t>> read(Clock::Duration limit);
  // Once the printer has taken every byte of the job: waits for its answer
  // for as long as its end of the connection stands. What arrived, empty
  // bytes when it ended the connection or is gone (recorded), none when the
  // wait was ended here.
  std::optional<std::vector<uint8_t>> awaitAnswer();
  // Blocks: after the job's last byte, sends what is queued, closes the
  // sending side and waits for the printer to take every byte and hang up
  // (up to 5 seconds more while it keeps the connection open). False when it
  // reset the connection, hung up early or stopped taking bytes; the reason
  // is recorded as the connection's failure.
  virtual bool finishSending();
  // Ends a read waiting on another thread.
  void cancelRead();
  // Cancels any wait and drops the socket; safe to repeat, from any thread.
  // Until the job ends in order, its connection ends in a reset, so that a
  // printer drops a job cut short, also when the program dies.
  virtual void close();
  // The job's own orderly end: closes the connection the normal way.
  void endInOrder();
  // For a job that was stopped or failed: resets the connection, so that what
  // is still queued for the printer never reaches it, then closes. Any thread.
  void abort();

  // The first connect, send or peer failure since the last connect.
  std::optional<std::string> failure() const;
  // What a job that failed here tells the user.
  virtual std::string failureTitle() const { return "Connection error"; }
  // Whether this is the most recently created connection.
  bool isLive() const;

 protected:
  void recordFailure(const std::string& text);
  void clearFailure();

 private:
  std::shared_ptr<net::TcpSocket> socket() const;
  std::shared_ptr<net::TcpSocket> prepareSocket(const std::string& address, sockaddr_in& target);
  void finishConnect(const std::optional<std::string>& error);
  // Waits for bytes up to `limit`, or without one for the answer of a
  // printer that has the whole job; cancelRead() ends the wait.
  std::optional<std::vector<uint8_t>> receive(std::optional<Clock::Duration> limit);

  mutable std::mutex mutex_;  // guards socket_, failure_ and readInProgress_
  std::shared_ptr<net::TcpSocket> socket_;
  std::optional<std::string> failure_;
  bool readInProgress_ = false;

  std::mutex bufferMutex_;
  std::vector<uint8_t> buffer_;
};

}  // namespace quorlane
