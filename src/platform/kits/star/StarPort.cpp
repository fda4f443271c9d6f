/*
 * Talks to a Star printer through a file descriptor opened from the port name: a TCP socket for
 * "TCP:" names, or the serial device of a paired accessory for "BT:" names. getPort opens the
 * descriptor and keeps the port only if the printer answers a status request. Each request first
 * drains unread input, then writes the command and reads the reply byte by byte against a single
 * deadline. writePort sends data in pieces and returns how much was taken. A hard read or write
 * error sets failed_, after which writes and firmware queries return nothing.
 */
#include "platform/kits/star/StarPort.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/foundation/Environment.h"
#include "platform/foundation/Log.h"
#include "platform/kits/accessory/Accessory.h"

namespace quorlane::star {

namespace {
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr uint8_t kStatusRequest[] = {0x1B, 0x06, 0x01};
constexpr uint8_t kFirmwareRequest[] = {0x1B, 0x23, 0x2A, 0x0A, 0x00};
// Longer answers are not a model and version.
constexpr size_t kFirmwareAnswerLimit = 128;
// Bit 3 of the first status byte.
constexpr uint8_t kOfflineBit = 0x08;
constexpr uint8_t kCoverOpenBit = 0x20;
// How long one write waits for the printer to take bytes.
constexpr milliseconds kWriteWait{200};

int remainingMillis(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
  // A passed deadline gives 0, so poll only checks and does not wait; the upper clamp keeps the
  // value within an int.
  return int(std::clamp<long long>(left, 0, 1 << 30));
}

bool waitFor(int fd, short events, Clock::time_point deadline) {
  // An interrupted poll is repeated. The result is true only when one of the requested events is
  // reported, so an error or hang-up alone counts as not ready.
  for (;;) {
    pollfd entry{fd, events, 0};
    int n = ::poll(&entry, 1, remainingMillis(deadline));
    if (n < 0 && errno == EINTR) continue;
    return n == 1 && (entry.revents & events) != 0;
  }
}

// A non-blocking TCP connection to host[:port]; -1 when none is made in time.
int connectTcp(const std::string& target, Clock::time_point deadline) {
  std::string host = target;
  std::string service = std::to_string(Port::defaultTcpPort());
  if (auto colon = target.rfind(':'); colon != std::string::npos && target.find(':') == colon) {
    host = target.substr(0, colon);
    service = target.substr(colon + 1);
  }
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0) return -1;
  int fd = -1;
  // Addresses are tried in order until one connects, all against the same deadline.
  for (auto* entry = found; entry && fd < 0; entry = entry->ai_next) {
    fd = ::socket(entry->ai_family, entry->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, entry->ai_protocol);
    if (fd < 0) continue;
    if (::connect(fd, entry->ai_addr, entry->ai_addrlen) == 0) break;
    int error = 0;
    socklen_t length = sizeof error;
    // A non-blocking connect usually reports EINPROGRESS; the socket becoming writable marks the
    // end, and SO_ERROR tells success from failure.
    if (errno == EINPROGRESS && waitFor(fd, POLLOUT, deadline) &&
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) {
      break;
    }
    ::close(fd);
    fd = -1;
  }
  ::freeaddrinfo(found);
  return fd;
}

int openDevice(const std::string& portName, Clock::time_point deadline) {
  if (portName.starts_with("TCP:")) return connectTcp(portName.substr(4), deadline);
  if (portName.starts_with("BT:")) {
    auto accessory = accessory::AccessoryManager::accessoryNamed(portName.substr(3));
    return accessory ? accessory::openSerialDevice(accessory->device(), true) : -1;
  }
  return -1;
}

bool writeAll(int fd, const uint8_t* bytes, size_t count, Clock::time_point deadline) {
  while (count > 0) {
    // MSG_NOSIGNAL keeps a closed connection from raising SIGPIPE; on a serial device send fails
    // with ENOTSOCK, and write is used instead.
    ssize_t n = ::send(fd, bytes, count, MSG_NOSIGNAL);
    if (n < 0 && errno == ENOTSOCK) n = ::write(fd, bytes, count);
    if (n > 0) {
      bytes += n;
      count -= size_t(n);
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      return false;
    } else if (!waitFor(fd, POLLOUT, deadline)) {
      return false;
    }
  }
  return true;
}
}  // namespace

std::unique_ptr<Port> Port::getPort(const std::string& portName, const std::string& portSettings,
                                    uint32_t timeoutMillis) {
  const milliseconds timeout(timeoutMillis);
  const int fd = openDevice(portName, Clock::now() + timeout);
  if (fd < 0) {
    QLOG_WARN("cannot reach the Star port {}", portName);
    return nullptr;
  }
  std::unique_ptr<Port> port(new Port(fd, portName, portSettings, timeout));
  PrinterStatus status;
  // A status answer shows a Star printer is at the other end; on failure the port is destroyed and
  // its descriptor closed.
  if (!port->readStatus(status, timeout)) {
    QLOG_WARN("{} gives no Star status", portName);
    return nullptr;
  }
  return port;
}

Port::Port(int fd, std::string name, std::string settings, milliseconds timeout)
    : fd_(fd), portName_(std::move(name)), portSettings_(std::move(settings)), timeout_(timeout),
      endTimeout_(timeout) {}

Port::~Port() { ::close(fd_); }

bool Port::sendRequest(const uint8_t* request, size_t size, Clock::time_point deadline) {
  // What the printer said unasked is not the answer to this request.
  uint8_t stale[256];
  // Polling against the current time never waits, so only bytes already buffered are thrown away.
  while (waitFor(fd_, POLLIN, Clock::now()) && ::read(fd_, stale, sizeof stale) > 0) {
  }
  if (!writeAll(fd_, request, size, deadline)) {
    failed_ = true;
    return false;
  }
  return true;
}

bool Port::readStatus(PrinterStatus& status, milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  if (!sendRequest(kStatusRequest, sizeof kStatusRequest, deadline)) return false;
  std::vector<uint8_t> reply;
  size_t wanted = 1;
  while (reply.size() < wanted) {
    if (!waitFor(fd_, POLLIN, deadline)) return false;
    uint8_t byte;
    ssize_t n = ::read(fd_, &byte, 1);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (n <= 0) {
      failed_ = true;
      return false;
    }
    reply.push_back(byte);
    if (reply.size() == 1) {
      // The first byte gives the block's length in bits 1 to 3 and 5.
      wanted = size_t(((byte >> 1) & 0x07) | ((byte >> 2) & 0x08));
      if ((byte & 0x91) != 0x01 || wanted < 3) return false;
    }
  }
  status.raw = reply;
  status.offline = (reply[2] & kOfflineBit) ? 1 : 0;
  status.coverOpen = (reply[2] & kCoverOpenBit) ? 1 : 0;
  return true;
}

bool Port::beginCheckedBlock(PrinterStatus& status, int) { return readStatus(status, timeout_); }

uint32_t Port::writePort(const uint8_t* bytes, uint32_t offset, uint32_t count) {
  if (failed_ || count == 0) return 0;
  // Waits at most 200 ms, then sends once and returns the number of bytes taken; 0 means nothing
  // was taken.
  if (!waitFor(fd_, POLLOUT, Clock::now() + kWriteWait)) return 0;
  ssize_t n = ::send(fd_, bytes + offset, count, MSG_NOSIGNAL);
  if (n < 0 && errno == ENOTSOCK) n = ::write(fd_, bytes + offset, count);
  if (n < 0) {
    // Would-block and interrupts are not failures; any other error sets failed_ for good.
    if (errno != EAGAIN && errno != EINTR) failed_ = true;
    return 0;
  }
  return uint32_t(n);
}

bool Port::endCheckedBlock(PrinterStatus& status, int) { return readStatus(status, endTimeout_); }

FirmwareInformation Port::getFirmwareInformation() {
  const auto deadline = Clock::now() + timeout_;
  if (failed_ || !sendRequest(kFirmwareRequest, sizeof kFirmwareRequest, deadline)) return {};
  // The answer ends with a line feed and a NUL.
  std::string answer;
  for (;;) {
    if (!waitFor(fd_, POLLIN, deadline)) return {};
    char byte;
    ssize_t n = ::read(fd_, &byte, 1);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (n <= 0) {
      failed_ = true;
      return {};
    }
    if (byte == '\0' || byte == '\n') break;
    // An answer longer than 128 characters is rejected.
    if (answer.size() == kFirmwareAnswerLimit) return {};
    answer.push_back(byte);
  }
  return parseFirmwareInformation(answer);
}

FirmwareInformation Port::parseFirmwareInformation(const std::string& answer) {
  // "ABC100 Ver2.0  " gives ModelName "ABC100" and FirmwareVersion "2.0"; without " Ver", the
  // whole text is the model and the version is empty.
  std::string text = answer.substr(0, answer.find_first_of("\r\n"));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (text.empty()) return {};
  const auto version = text.rfind(" Ver");
  if (version == std::string::npos) return {{"ModelName", text}, {"FirmwareVersion", ""}};
  return {{"ModelName", text.substr(0, version)}, {"FirmwareVersion", text.substr(version + 4)}};
}

// The value comes from QUORLANE_STAR_PORT, with 9100 as the fallback.
uint16_t Port::defaultTcpPort() { return env::port("QUORLANE_STAR_PORT", 9100); }

}  // namespace quorlane::star
