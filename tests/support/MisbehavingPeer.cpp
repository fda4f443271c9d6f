/*
 * Runs a loopback listener whose accept thread starts one serving thread per connection, and each
 * serving thread either sits silent watching for the client's hang-up or trades one byte in and
 * one byte out per interval. Atomic counters are shared between these threads and the test, which
 * reads connections, bytes sent, unread backlog and client closes. The destructor sets stopping_
 * and writes the eventfd, which nobody ever reads, so it stays readable and wakes every poll. It
 * then joins the acceptor before the serving threads. passTimeWithPeer and awaitClientStalled turn
 * the main run loop while the peer works in real time.
 */
#include "MisbehavingPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

#include "platform/foundation/RunLoop.h"

namespace quorlane::test {

// Each one-second step moves the virtual clock and then spins the run loop for 30 ms of real time,
// napping 2 ms whenever nothing ran; a span of 5 seconds costs about 150 ms.
void passTimeWithPeer(std::chrono::seconds span) {
  for (auto passed = std::chrono::seconds(0); passed < span; passed += std::chrono::seconds(1)) {
    RunLoop::main().advanceClock(std::chrono::seconds(1));
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(30);
    while (std::chrono::steady_clock::now() < until) {
      if (RunLoop::main().runPending() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
}

MisbehavingPeer::MisbehavingPeer(Mode mode, std::string opening, std::chrono::milliseconds interval, char filler)
    : mode_(mode), opening_(std::move(opening)), interval_(interval), filler_(filler) {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // sin_port stays zero, so bind lets the kernel choose a free port, which getsockname writes back
  // into address.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listenFd_ < 0 || wakeFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(listenFd_, 16) != 0 || ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("the misbehaving peer cannot listen on loopback");
  }
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { acceptLoop(); });
}

MisbehavingPeer::~MisbehavingPeer() {
  // stopping_ is set before the wake so every loop that wakes sees it and leaves.
  stopping_ = true;
  uint64_t one = 1;
  [[maybe_unused]] auto n = ::write(wakeFd_, &one, sizeof one);
  // The acceptor is joined before threadsMutex_ is taken, because acceptLoop takes that mutex to
  // add threads.
  acceptor_.join();
  std::lock_guard lock(threadsMutex_);
  for (auto& thread : threads_) thread.join();
  ::close(listenFd_);
  ::close(wakeFd_);
}

std::string MisbehavingPeer::address() const { return "127.0.0.1:" + std::to_string(port_); }

bool MisbehavingPeer::awaitClientStalled(std::chrono::milliseconds quiet, std::chrono::seconds limit) {
  const auto start = std::chrono::steady_clock::now();
  // unread_ tracks only the newest connection's backlog.
  auto last = unread_.load();
  auto changed = start;
  for (auto now = start; now - start < limit; now = std::chrono::steady_clock::now()) {
    if (RunLoop::main().runPending() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // A dripping peer's reads take it down slowly: only growth counts.
    const auto unread = unread_.load();
    if (unread > last) changed = now;
    last = unread;
    if (now - changed >= quiet) return true;
  }
  return false;
}

void MisbehavingPeer::noteUnread(int fd) {
  if (int unread = 0; ::ioctl(fd, FIONREAD, &unread) == 0) unread_ = static_cast<size_t>(unread);
}

bool MisbehavingPeer::allClosedByClient() const { return closedByClient_.load() == connections_.load(); }

void MisbehavingPeer::acceptLoop() {
  while (!stopping_) {
    pollfd waits[2] = {{listenFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    // A poll failure or the wake loops back to the stopping_ check without accepting.
    if (::poll(waits, 2, -1) <= 0 || waits[1].revents) continue;
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    ++connections_;
    std::lock_guard lock(threadsMutex_);
    threads_.emplace_back([this, fd] { serve(fd); });
  }
}

void MisbehavingPeer::serve(int fd) {
  if (mode_ == Mode::Silent) {
    // Reads nothing: whatever the client sends stays in the socket buffers,
    // and the client sees its own close only as the end of its wait.
    pollfd waits[2] = {{fd, POLLRDHUP | POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    while (!stopping_) {
      noteUnread(fd);
      // The 20 ms timeout keeps noteUnread refreshing while nothing happens.
      if (::poll(waits, 2, 20) <= 0) continue;
      if (waits[0].revents & (POLLRDHUP | POLLHUP | POLLERR)) {
        ++closedByClient_;
        break;
      }
      if (waits[0].revents & POLLIN) {
        heard_ = true;
        // After the first data, POLLIN is dropped, since data it never reads would make poll
        // return at once forever; only hang-ups are watched.
        waits[0].events = POLLRDHUP;
      }
    }
    ::close(fd);
    return;
  }
  // A slowloris both ways: each interval it takes one byte of what the
  // client sends and gives one byte back.
  size_t next = 0;
  pollfd wake{wakeFd_, POLLIN, 0};
  // The wake poll doubles as the interval sleep: 0 means a tick passed, anything else ends the
  // loop.
  while (!stopping_ && ::poll(&wake, 1, static_cast<int>(interval_.count())) == 0) {
    char byte;
    // MSG_DONTWAIT makes a tick with nothing to read return -1, so the tick still sends its byte.
    const ssize_t received = ::recv(fd, &byte, 1, MSG_DONTWAIT);
    if (received == 0) {
      ++closedByClient_;
      break;
    }
    if (received == 1) heard_ = true;
    noteUnread(fd);
    // With opening "ab" and filler 'a', successive ticks send 'a', 'b', then 'a' every tick after.
    const char* out = next < opening_.size() ? &opening_[next] : &filler_;
    // A failed send counts as a client close; MSG_NOSIGNAL turns a broken pipe into an error
    // return instead of SIGPIPE.
    if (::send(fd, out, 1, MSG_NOSIGNAL) != 1) {
      ++closedByClient_;
      break;
    }
    ++sent_;
    ++next;
  }
  ::close(fd);
}

}  // namespace quorlane::test
