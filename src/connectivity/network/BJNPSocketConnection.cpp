/*
 * Prints over BJNP. A UDP exchange first opens a session, then the base class's TCP connection
 * carries the data in fixed-size blocks, each sent as a print command that must be acknowledged,
 * and close ends the session. udp_ and closing_ let close() break off a session attempt,
 * exchangeMutex_ keeps command-and-reply exchanges from interleaving, and pending_ holds received
 * bytes between reads.
 */
#include "connectivity/network/BJNPSocketConnection.h"

#include <charconv>
#include <thread>

#include "connectivity/network/BJNPCommand.h"
#include "platform/foundation/Log.h"
#include "platform/net/TcpSocket.h"
#include "platform/net/UdpChannel.h"

namespace quorlane {

namespace {

// The session-open payload's texts, each in UTF-16BE in a zero-filled field.
constexpr const char* kHostName = "iphone ";
constexpr const char* kUserName = "iphone_user";
constexpr const char* kDocumentName = "iphone_document";

void appendBigEndian32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

// ASCII text as UTF-16BE, cut to and padded to `size` bytes.
void appendField(std::vector<uint8_t>& out, const char* text, size_t size) {
  std::vector<uint8_t> field(size, 0);
  // Each character goes into the low byte of its 16-bit unit, and the high byte stays zero. Text
  // longer than size/2 characters is cut, so a 64-byte field holds at most 32 characters.
  for (size_t i = 0; text[i] && 2 * i + 1 < size; ++i) field[2 * i + 1] = uint8_t(text[i]);
  out.insert(out.end(), field.begin(), field.end());
}

std::optional<sockaddr_in> udpAddress(const std::string& address) {
  // The last colon splits host from port. The port must be all digits up to the end and at most
  // 65535, so "host:80x" and "host:70000" are both refused.
  const auto colon = address.rfind(':');
  if (colon == std::string::npos) return std::nullopt;
  unsigned port = 0;
  const char* first = address.data() + colon + 1;
  const char* last = address.data() + address.size();
  if (auto [end, ec] = std::from_chars(first, last, port); ec != std::errc() || end != last || port > 65535) {
    return std::nullopt;
  }
  return net::resolveIPv4(address.substr(0, colon), uint16_t(port));
}

}  // namespace

BJNPSocketConnection::BJNPSocketConnection() { block_.reserve(kBlockSize); }

BJNPSocketConnection::~BJNPSocketConnection() { close(); }

std::shared_ptr<BJNPCommand> BJNPSocketConnection::prepareConnectionCommand(uint32_t retryCount, uint32_t timestamp) {
  std::vector<uint8_t> payload;
  payload.reserve(392);
  appendBigEndian32(payload, retryCount);
  appendBigEndian32(payload, timestamp);
  appendField(payload, kHostName, 64);
  appendField(payload, kUserName, 64);
  appendField(payload, kDocumentName, 256);
  return BJNPCommand::newCommandWithData(std::move(payload), BJNPCommand::kPrintRequest, BJNPCommand::kUdpOpen,
                                         BJNPCommand::getSeqNo());
}

bool BJNPSocketConnection::pause(Clock::Duration span) {
  // Sleeps in 5 ms steps so that a close() is noticed within one step; returns false when the wait
  // ended because of closing.
  const auto until = Clock::current().now() + span;
  while (!closing_ && Clock::current().now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return !closing_;
}

int16_t BJNPSocketConnection::openSession(const std::string& address) {
  auto peer = udpAddress(address);
  auto channel = std::make_shared<net::UdpChannel>();
  {
    // The channel is published under the lock before use so that close() can cancel a receive in
    // progress; a close that came first ends the attempt here.
    std::lock_guard lock(udpMutex_);
    if (closing_) return 0;
    udp_ = channel;
  }
  // A nonzero result from connect (and from send below) counts as failure and gives session 0, as
  // does an address that cannot be resolved.
  if (!peer || channel->connect(*peer)) return 0;
  const auto start = Clock::current().now();
  uint32_t retries = 0, stamp = 0;
  while (!closing_ && Clock::current().now() - start < kSessionBudget) {
    auto request = prepareConnectionCommand(retries, stamp);
    if (channel->send(request->toPacket())) return 0;
    const auto deadline = Clock::current().now() + kReplyWait;
    std::shared_ptr<BJNPCommand> reply;
    // Datagrams that are not BJNP, or that answer another request, are skipped for as long as the
    // reply wait lasts.
    while (!reply && Clock::current().now() < deadline) {
      auto datagram = channel->receive(deadline - Clock::current().now());
      if (!datagram) break;
      reply = BJNPCommand::newCommandFromData(*datagram);
      if (reply && !reply->answers(*request)) reply.reset();
    }
    if (!reply) continue;  // silence: ask again at once
    if (reply->error_code() == 0 && reply->session_id() != 0) return reply->session_id();
    // A refusal: echo its stamp (the last one when it gives none) after a pause.
    stamp = reply->leadingNumber().value_or(stamp);
    // Only refusals raise the retry count carried by the next open command; silence does not.
    ++retries;
    if (!pause(kRetryPause)) return 0;
  }
  return 0;
}

void BJNPSocketConnection::connectToAddress(const std::string& address) {
  QLOG_INFO("BJNP UDP connect to address: {}", address);
  const int16_t session = openSession(address);
  {
    std::lock_guard lock(udpMutex_);
    udp_.reset();
  }
  if (session == 0) {
    QLOG_INFO("BJNP UDP connection failed.");
    recordFailure("No BJNP session with " + address);
    return;
  }
  QLOG_INFO("BJNP UDP connectoin successful. Initializing a TCP connection...");
  // While the base class connects over TCP, close() leaves closing_ and the pending read alone; it
  // only takes the exchange lock and closes the socket.
  connectingTcp_ = true;
  SocketConnection::connectToAddress(address);
  connectingTcp_ = false;
  const bool connected = !failure() && !closing_;
  QLOG_INFO("BJNP TCP connection successful: {}", connected ? "YES" : "NO");
  // The session is kept only for a working TCP connection, so close() sends the closing command
  // only in that case.
  if (connected) sessionId_ = session;
}

std::shared_ptr<BJNPCommand> BJNPSocketConnection::readResponseForCommand(const BJNPCommand& request,
                                                                         Clock::Duration wait) {
  const auto deadline = Clock::current().now() + wait;
  for (;;) {
    // Replies may arrive split over reads or several to a read: take whole packets.
    while (auto length = BJNPCommand::packetLength(pending_)) {
      // A length of 0 means the bytes cannot start a packet; all pending bytes are dropped and
      // reading continues.
      if (*length == 0) {
        QLOG_WARN("BJNP read command: discarding {} bytes that are not BJNP", pending_.size());
        pending_.clear();
        break;
      }
      if (*length > pending_.size()) break;
      auto packet = BJNPCommand::newCommandFromData(pending_);
      pending_.erase(pending_.begin(), pending_.begin() + long(*length));
      if (packet->answers(request)) return packet;
      QLOG_WARN(
          "BJNP read command: discarding a command due to wrong dev_type / seq_no. Expected: {} / {}, got {} / {}",
          request.dev_type() | BJNPCommand::kReplyBit, request.seq_no(), packet->dev_type(), packet->seq_no());
    }
    if (Clock::current().now() >= deadline) return nullptr;
    auto bytes = read();
    if (!bytes || bytes->empty()) return nullptr;  // silence past the read's wait, or the printer hung up
    pending_.insert(pending_.end(), bytes->begin(), bytes->end());
  }
}

std::shared_ptr<BJNPCommand> BJNPSocketConnection::sendCommand(const BJNPCommand& command, Clock::Duration wait) {
  if (!write(command.toPacket())) return nullptr;
  return readResponseForCommand(command, wait);
}

void BJNPSocketConnection::writeBuffered(std::span<const uint8_t> bytes,
                                         std::weak_ptr<DriverWriteProgressDelegate> delegate) {
  size_t taken = 0;
  while (taken < bytes.size()) {
    // Bytes fill block_ up to kBlockSize, and each full block is sent before more are taken. With
    // block size B and 2.5 B bytes written, two blocks go out and half a block waits for flush()
    // or the next write.
    const size_t part = std::min(kBlockSize - block_.size(), bytes.size() - taken);
    block_.insert(block_.end(), bytes.begin() + long(taken), bytes.begin() + long(taken + part));
    taken += part;
    if (block_.size() < kBlockSize) continue;
    // A block that does not go stays in hand for the next flush; the rest of
    // this write is dropped.
    if (!flush()) return;
    if (auto listener = delegate.lock()) listener->bytesSended(int64_t(taken), int32_t(bytes.size()));
  }
}

bool BJNPSocketConnection::flush() {
  // A block that failed earlier keeps flush() failing, even when nothing is left to send.
  if (block_.empty()) return !blockFailed_;
  if (!sendBlock()) {
    blockFailed_ = true;
    recordFailure("The printer did not take the data");
    return false;
  }
  return true;
}

bool BJNPSocketConnection::sendBlock() {
  // The lock is held across the whole block so that close()'s closing command cannot come between
  // a print command and its reply.
  std::lock_guard lock(exchangeMutex_);
  const auto start = Clock::current().now();
  size_t accepted = 0;
  for (;;) {
    std::vector<uint8_t> rest(block_.begin() + long(accepted), block_.end());
    auto command = BJNPCommand::newCommandWithData(std::move(rest), BJNPCommand::kPrintRequest,
                                                   BJNPCommand::kTcpPrint, BJNPCommand::getSeqNo());
    command->set_session_id(sessionId_);
    auto reply = sendCommand(*command, kReplyWait);
    if (!reply || reply->error_code() != 0) return false;
    auto count = reply->leadingNumber();
    // The reply's first four bytes count the bytes taken, and more than were offered ends the
    // block. For example, a 1000-byte block acknowledged with 600 is followed by a command
    // carrying the remaining 400.
    if (!count || *count > block_.size() - accepted) {
      QLOG_ERROR("BJNP data reply acknowledges {} of {} bytes", count ? int64_t(*count) : -1,
                 int64_t(block_.size() - accepted));
      return false;
    }
    accepted += *count;
    if (accepted == block_.size()) {
      block_.clear();
      return true;
    }
    // A partial acceptance, including 0, is retried after a pause until kPartialBudget has passed
    // since the block started.
    if (!pause(kRetryPause) || Clock::current().now() - start >= kPartialBudget) return false;
  }
}

void BJNPSocketConnection::close() {
  if (!connectingTcp_) {
    closing_ = true;
    {
      std::lock_guard lock(udpMutex_);
      if (udp_) udp_->cancel();
    }
    cancelRead();
  }
  std::lock_guard lock(exchangeMutex_);
  // Taking the session out atomically means a second close(), such as the destructor's, sends no
  // second closing command.
  if (const int16_t session = sessionId_.exchange(0); session != 0) {
    QLOG_INFO("BJNP closing...");
    auto command = BJNPCommand::newCommandOfType(BJNPCommand::kPrintRequest, BJNPCommand::kTcpClose,
                                                 BJNPCommand::getSeqNo());
    command->set_session_id(session);
    sendCommand(*command, kReplyWait);
    SocketConnection::close();
    QLOG_INFO("BJNP Closed.");
    return;
  }
  SocketConnection::close();
}

}  // namespace quorlane
