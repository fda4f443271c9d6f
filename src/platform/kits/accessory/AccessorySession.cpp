/*
 * Opens a non-blocking descriptor on an accessory's device and drives it from the main run loop.
 * watch() registers one FdWatch for input, hang-up and error, plus output while wantsSpace_ is
 * set. Each wake-up goes through handle(), which turns readiness into delegate calls. Reads and
 * writes are direct system calls that return 0 instead of blocking. The session owns the
 * descriptor and closes it after dropping the watch.
 */
#include "platform/kits/accessory/AccessorySession.h"

#include <glib.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/foundation/Log.h"

namespace quorlane::accessory {

namespace {
bool ready(int fd, short events) {
  pollfd entry{fd, events, 0};
  // A zero timeout checks without waiting. The result is true only when one of the requested
  // events is set.
  return ::poll(&entry, 1, 0) == 1 && (entry.revents & events) != 0;
}
}  // namespace

std::unique_ptr<AccessorySession> AccessorySession::open(const std::shared_ptr<Accessory>& accessory,
                                                         const std::string& protocol, Delegate delegate) {
  if (!accessory) return nullptr;
  const auto& protocols = accessory->protocolStrings();
  // The protocol must match one listed in the description exactly.
  if (std::find(protocols.begin(), protocols.end(), protocol) == protocols.end()) {
    QLOG_WARN("{} does not speak {}", accessory->name(), protocol);
    return nullptr;
  }
  const int fd = openSerialDevice(accessory->device(), true);
  if (fd < 0) {
    QLOG_WARN("cannot open {}: {}", accessory->device().string(), std::strerror(errno));
    return nullptr;
  }
  // The constructor is private, so new is used rather than make_unique.
  std::unique_ptr<AccessorySession> session(new AccessorySession(accessory, fd, std::move(delegate)));
  session->watch();
  return session;
}

AccessorySession::AccessorySession(std::shared_ptr<Accessory> accessory, int fd, Delegate delegate)
    : accessory_(std::move(accessory)), fd_(fd), delegate_(std::move(delegate)) {}

AccessorySession::~AccessorySession() {
  // The watch goes first, so its callback, which uses this and fd_, is gone before the descriptor
  // is closed.
  watch_.reset();
  ::close(fd_);
}

void AccessorySession::watch() {
  // After a disconnection no watch is kept, so no further events arrive.
  if (disconnected_) {
    watch_.reset();
    return;
  }
  unsigned events = G_IO_IN | G_IO_HUP | G_IO_ERR;
  if (wantsSpace_) events |= G_IO_OUT;
  // Assigning replaces the previous watch, so a change of events re-registers instead of adding a
  // second watch.
  watch_ = RunLoop::main().watchFd(fd_, events, [this](unsigned revents) { handle(revents); });
}

void AccessorySession::setWantsSpace(bool wants) {
  if (wants == wantsSpace_) return;
  wantsSpace_ = wants;
  watch();
}

void AccessorySession::handle(unsigned revents) {
  // The delegate may close the session from any of its calls: nothing of
  // `this` is touched after one of them unless it is known to live on.
  const bool hangUp = (revents & (G_IO_HUP | G_IO_ERR)) != 0;
  if (revents & G_IO_IN) {
    // Only the session owns alive_, so this weak copy expires if the delegate destroys the session
    // during the call.
    std::weak_ptr<bool> alive = alive_;
    if (delegate_.streamEvent) delegate_.streamEvent(StreamEvent::HasBytesAvailable);
    // Without a hang-up, this wake ends after input, and a pending output event waits for a later
    // wake because the watch still includes output. With a hang-up, input is handled first, and
    // the disconnection is reported only if the session survived.
    if (!hangUp || alive.expired()) return;
  }
  if (hangUp) {
    // The watch is dropped before the delegate is called, because the delegate may destroy the
    // session. disconnected_ makes watch() and the availability checks refuse further work.
    disconnected_ = true;
    watch_.reset();
    if (delegate_.accessoryDidDisconnect) delegate_.accessoryDidDisconnect();
    return;
  }
  if (revents & G_IO_OUT) {
    // Output readiness is reported once. The wish is cleared and the watch re-registered without
    // output before the delegate runs, and the delegate may ask again.
    setWantsSpace(false);
    if (delegate_.streamEvent) delegate_.streamEvent(StreamEvent::HasSpaceAvailable);
  }
}

bool AccessorySession::hasSpaceAvailable() const { return !disconnected_ && ready(fd_, POLLOUT); }
bool AccessorySession::hasBytesAvailable() const { return !disconnected_ && ready(fd_, POLLIN); }

ssize_t AccessorySession::write(const uint8_t* bytes, size_t count) {
  for (;;) {
    const ssize_t n = ::write(fd_, bytes, count);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    // A full device reports 0 bytes taken instead of an error. An interrupted call is retried.
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    return -1;
  }
}

ssize_t AccessorySession::read(uint8_t* into, size_t count) {
  for (;;) {
    const ssize_t n = ::read(fd_, into, count);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    // A return of 0 means either end of input or nothing to read yet; the two are not told apart
    // here.
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    return -1;
  }
}

}  // namespace quorlane::accessory
