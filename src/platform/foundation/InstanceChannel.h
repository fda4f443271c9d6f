#pragma once
// How a later start of the program hands what it was asked to open to the
// one already running on the same data folder: a Unix socket in that folder,
// readable and writable by its owner only, that takes one message per
// connection and answers whether it was taken. Each side checks that the
// other runs as the same user (the kernel's peer credentials), so no other
// account can feed the running program a file or a sign-in redirect.

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/RunLoop.h"

namespace quorlane {

class InstanceChannel {
 public:
  // What a later start hands over: its kind ("document", "url") and text.
  struct Message {
    std::string kind;
    std::string text;
  };
  // Answers whether the running program took the message. Main thread.
  using Handler = std::function<bool(const Message&)>;

  // The longest message: the kind, a NUL and the text.
  static constexpr size_t kMaxMessage = 64 * 1024;
  // How long a connection may take to say all it hands over; a later start
  // writes its message at once, so a silent one is closed, freeing its place.
  static constexpr std::chrono::seconds kIdleLimit{2};

  enum class Delivery { Taken, Refused, TooLong, NoAnswer };

  // Binds the socket at `file`, replacing a socket a crashed run left there;
  // the caller holds the folder's instance lock, so no live program owns it.
  // Connections wait in the kernel until start(). None, with `error` set,
  // when the socket cannot be made.
  static std::unique_ptr<InstanceChannel> listen(const std::filesystem::path& file, std::string* error);
  // Removes the socket file.
  ~InstanceChannel();
  InstanceChannel(const InstanceChannel&) = delete;
  InstanceChannel& operator=(const InstanceChannel&) = delete;

  // Takes messages on the main run loop from now on.
  void start(Handler handler);

  // Hands `message` to the program listening at `file` and waits up to
  // `timeout` for its answer. TooLong, sending nothing, for a message over
  // kMaxMessage; NoAnswer, with `error` set, when nothing listens, the
  // listener is another user or it does not answer in time.
  static Delivery send(const std::filesystem::path& file, const Message& message, std::chrono::milliseconds timeout,
                       std::string* error);

 private:
  struct Connection;
  class IdleLimit;
  InstanceChannel(int fd, std::filesystem::path file);
  void listenForConnections();
  void accept();
  void readFrom(int fd);
  void reply(int fd, const char* text);
  void close(int fd);

  int fd_;
  std::filesystem::path file_;
  Handler handler_;
  std::unique_ptr<RunLoop::FdWatch> watch_;
  std::map<int, std::unique_ptr<Connection>> connections_;
};

}  // namespace quorlane
