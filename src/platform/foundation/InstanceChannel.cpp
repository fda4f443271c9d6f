#include "platform/foundation/InstanceChannel.h"

#include <fcntl.h>
#include <glib.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/foundation/FileDescriptor.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SystemError.h"

namespace quorlane {

namespace {

// Later starts read at once; more wait in the socket's queue until one of
// them has been answered or has run out of time.
constexpr size_t kMaxConnections = 16;
// A program that holds the lock binds its socket right after taking it; a
// start in between waits this long for the socket to appear.
constexpr auto kConnectGrace = std::chrono::seconds(2);
constexpr const char* kTaken = "taken\n";
constexpr const char* kRefused = "refused\n";
constexpr const char* kTooLong = "too-long\n";


// The socket address of `file`. A path too long for an address goes through
// the folder's descriptor, which `folder` keeps open for the call.
std::optional<sockaddr_un> addressOf(const std::filesystem::path& file, std::unique_ptr<FileDescriptor>& folder,
                                     std::string* error) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string path = file.string();
  if (path.size() >= sizeof(address.sun_path)) {
    folder = std::make_unique<FileDescriptor>(::open(file.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder->get() < 0) {
      if (error) *error = systemError("cannot open " + file.parent_path().string());
      return std::nullopt;
    }
    path = "/proc/self/fd/" + std::to_string(folder->get()) + "/" + file.filename().string();
    if (path.size() >= sizeof(address.sun_path)) {
      if (error) *error = "the socket name is too long: " + file.filename().string();
      return std::nullopt;
    }
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

// Whether the other end of a connected socket runs as this user.
bool peerIsThisUser(int fd) {
  ucred credentials{};
  socklen_t length = sizeof(credentials);
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 && credentials.uid == ::geteuid();
}

bool writeAll(int fd, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += size_t(n);
  }
  return true;
}

}  // namespace

// The time a connection has to say all it hands over: a one-shot timer in
// real time, since what it waits for is another process and the program's
// clock may be a script's, which stands still meanwhile.
class InstanceChannel::IdleLimit {
 public:
  IdleLimit(std::chrono::milliseconds after, std::function<void()> fire) : fire_(std::move(fire)) {
    source_ = g_timeout_source_new(static_cast<unsigned>(after.count()));
    g_source_set_callback(source_, &IdleLimit::onFire, this, nullptr);
    g_source_attach(source_, RunLoop::main().context());
  }
  ~IdleLimit() {
    g_source_destroy(source_);
    g_source_unref(source_);
  }
  IdleLimit(const IdleLimit&) = delete;
  IdleLimit& operator=(const IdleLimit&) = delete;

 private:
  static gboolean onFire(gpointer self) {
    // The handler may end this timer's connection: it runs from a copy.
    auto fire = static_cast<IdleLimit*>(self)->fire_;
    fire();
    return G_SOURCE_REMOVE;
  }
  GSource* source_;
  std::function<void()> fire_;
};

struct InstanceChannel::Connection {
  std::unique_ptr<RunLoop::FdWatch> watch;
  std::unique_ptr<IdleLimit> idleLimit;
  std::string received;
  bool done = false;
};

std::unique_ptr<InstanceChannel> InstanceChannel::listen(const std::filesystem::path& file, std::string* error) {
  std::unique_ptr<FileDescriptor> folder;
  auto address = addressOf(file, folder, error);
  if (!address) return nullptr;
  struct stat existing {};
  if (::lstat(file.c_str(), &existing) == 0) {
    // Left by a run that ended without removing it; anything else is not ours.
    if (!S_ISSOCK(existing.st_mode)) {
      if (error) *error = file.string() + " exists and is no socket";
      return nullptr;
    }
    ::unlink(file.c_str());
  }
  FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (fd.get() < 0) {
    if (error) *error = systemError("cannot make a socket");
    return nullptr;
  }
  if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0) {
    if (error) *error = systemError("cannot bind " + file.string());
    return nullptr;
  }
  std::unique_ptr<InstanceChannel> channel(new InstanceChannel(fd.release(), file));
  // Owner only, whatever the umask left.
  if (::chmod(address->sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(channel->fd_, int(kMaxConnections)) != 0) {
    if (error) *error = systemError("cannot listen at " + file.string());
    return nullptr;
  }
  return channel;
}

InstanceChannel::InstanceChannel(int fd, std::filesystem::path file) : fd_(fd), file_(std::move(file)) {}

InstanceChannel::~InstanceChannel() {
  watch_.reset();
  for (const auto& [fd, connection] : connections_) ::close(fd);
  ::close(fd_);
  std::error_code ignored;
  std::filesystem::remove(file_, ignored);
}

void InstanceChannel::start(Handler handler) {
  handler_ = std::move(handler);
  listenForConnections();
}

void InstanceChannel::listenForConnections() {
  if (!watch_) watch_ = RunLoop::main().watchFd(fd_, G_IO_IN, [this](unsigned) { accept(); });
}

void InstanceChannel::accept() {
  while (connections_.size() < kMaxConnections) {
    int fd = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    if (!peerIsThisUser(fd)) {
      QLOG_WARN("a hand-over from another user was refused");
      ::close(fd);
      continue;
    }
    auto connection = std::make_unique<Connection>();
    connection->watch = RunLoop::main().watchFd(fd, G_IO_IN | G_IO_HUP | G_IO_ERR, [this, fd](unsigned) { readFrom(fd); });
    connection->idleLimit = std::make_unique<IdleLimit>(kIdleLimit, [this, fd] {
      // What arrived meanwhile counts: a busy loop may run this first.
      readFrom(fd);
      if (connections_.count(fd)) {
        QLOG_WARN("a hand-over that said nothing within {} s was closed", kIdleLimit.count());
        close(fd);
      }
    });
    connections_[fd] = std::move(connection);
  }
  // Full: later connections wait in the socket's queue until one is closed.
  // The watch's handler is what runs now: the watch goes on a later turn.
  std::shared_ptr<RunLoop::FdWatch> watch = std::move(watch_);
  RunLoop::main().post([watch] {});
}

namespace {

// Whether the start at the other end of `fd` has closed its end: it gave up
// waiting. A start that has said all but still waits has only shut its
// writing half, which is no hang-up.
bool senderLeft(int fd) {
  pollfd state{fd, POLLOUT, 0};
  return ::poll(&state, 1, 0) > 0 && (state.revents & (POLLHUP | POLLERR)) != 0;
}

}  // namespace

void InstanceChannel::readFrom(int fd) {
  auto found = connections_.find(fd);
  if (found == connections_.end() || found->second->done) return;
  Connection& connection = *found->second;
  char buffer[4096];
  for (;;) {
    ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;  // more to come
    if (n < 0) {
      connection.done = true;
      close(fd);
      return;
    }
    if (connection.received.size() + size_t(n) > kMaxMessage) {
      QLOG_WARN("a hand-over over {} bytes was refused", kMaxMessage);
      connection.done = true;
      reply(fd, kTooLong);
      return;
    }
    if (n == 0) break;  // the sender has said all
    connection.received.append(buffer, size_t(n));
  }
  connection.done = true;
  auto separator = connection.received.find('\0');
  bool taken = false;
  if (separator == std::string::npos) {
    QLOG_WARN("a hand-over without a kind was ignored");
  } else if (senderLeft(fd)) {
    // Its start waited no longer (this program did not answer in time) and
    // told the user it was not opened: so it stays.
    QLOG_WARN("{} was not opened: its start stopped waiting for an answer and said so",
              connection.received.substr(separator + 1));
  } else if (handler_) {
    taken = handler_({connection.received.substr(0, separator), connection.received.substr(separator + 1)});
  }
  reply(fd, taken ? kTaken : kRefused);
}

void InstanceChannel::reply(int fd, const char* text) {
  writeAll(fd, text);
  close(fd);
}

void InstanceChannel::close(int fd) {
  auto found = connections_.find(fd);
  if (found == connections_.end()) return;
  // The handler of the watch or of the time limit is what runs now: both go
  // on a later turn.
  std::shared_ptr<Connection> connection = std::move(found->second);
  connections_.erase(found);
  RunLoop::main().post([connection, fd] { ::close(fd); });
  listenForConnections();
}

InstanceChannel::Delivery InstanceChannel::send(const std::filesystem::path& file, const Message& message,
                                                std::chrono::milliseconds timeout, std::string* error) {
  const std::string request = message.kind + '\0' + message.text;
  if (request.size() > kMaxMessage) return Delivery::TooLong;
  std::unique_ptr<FileDescriptor> folder;
  auto address = addressOf(file, folder, error);
  if (!address) return Delivery::NoAnswer;
  FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (fd.get() < 0) {
    if (error) *error = systemError("cannot make a socket");
    return Delivery::NoAnswer;
  }
  // A connect waits while the running program's queue is full; not longer
  // than the whole hand-over may take.
  const auto wait = std::chrono::duration_cast<std::chrono::microseconds>(timeout);
  timeval limit{static_cast<time_t>(wait.count() / 1000000), static_cast<suseconds_t>(wait.count() % 1000000)};
  ::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  auto graceEnd = std::chrono::steady_clock::now() + kConnectGrace;
  while (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0) {
    bool notYet = errno == ENOENT || errno == ECONNREFUSED || errno == EINTR;
    if (!notYet || std::chrono::steady_clock::now() >= graceEnd) {
      if (error) *error = systemError("nothing answers at " + file.string());
      return Delivery::NoAnswer;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!peerIsThisUser(fd.get())) {
    if (error) *error = file.string() + " belongs to another user";
    return Delivery::NoAnswer;
  }
  if (!writeAll(fd.get(), request) || ::shutdown(fd.get(), SHUT_WR) != 0) {
    if (error) *error = systemError("cannot write to " + file.string());
    return Delivery::NoAnswer;
  }
  std::string answer;
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (answer.find('\n') == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd ready{fd.get(), POLLIN, 0};
    int polled = left.count() > 0 ? ::poll(&ready, 1, int(left.count())) : 0;
    if (polled < 0 && errno == EINTR) continue;
    char buffer[64];
    ssize_t n = polled > 0 ? ::recv(fd.get(), buffer, sizeof(buffer), 0) : -1;
    if (n <= 0) {
      if (error) *error = polled == 0 ? "no answer from " + file.string() + " in time" : "no answer from " + file.string();
      return Delivery::NoAnswer;
    }
    answer.append(buffer, size_t(n));
  }
  if (answer == kTaken) return Delivery::Taken;
  return answer == kTooLong ? Delivery::TooLong : Delivery::Refused;
}

}  // namespace quorlane
