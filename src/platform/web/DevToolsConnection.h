#pragma once
// The browser's DevTools protocol over a pair of pipes: JSON messages, each
// ended by a NUL byte. Commands carry an id and get one reply; events carry a
// method and, for a page, the session they belong to.
//
// Main thread only. Replies and events arrive through the run loop. A
// synchronous call() reads the pipe itself until its reply comes; events read
// meanwhile are handed out in order after it, never inside it, so a handler
// never runs in the middle of another caller's call().

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>

#include "platform/foundation/RunLoop.h"

namespace quorlane::web {

// A command's outcome: the result object, or the browser's error text.
struct DevToolsReply {
  nlohmann::json result = nlohmann::json::object();
  std::optional<std::string> error;
  bool ok() const { return !error; }
};

class DevToolsConnection {
 public:
  using ReplyHandler = std::function<void(const DevToolsReply&)>;
  // (method, params) of an event of one session ("" for the browser itself).
  using EventHandler = std::function<void(const std::string& method, const nlohmann::json& params)>;

  // The longest message taken: a page's PDF or image, base64-encoded.
  static constexpr size_t kMaxMessageBytes = size_t(256) << 20;

  // Talks through `writeFd` (commands) and `readFd` (replies, events); takes
  // both descriptors over. A longer message than `maxMessageBytes` ends the
  // connection.
  DevToolsConnection(int writeFd, int readFd, size_t maxMessageBytes = kMaxMessageBytes);
  ~DevToolsConnection();
  DevToolsConnection(const DevToolsConnection&) = delete;
  DevToolsConnection& operator=(const DevToolsConnection&) = delete;

  // Sends a command and waits up to `limit` for its reply.
  DevToolsReply call(const std::string& method, nlohmann::json params = nlohmann::json::object(),
                     const std::string& sessionId = {},
                     std::chrono::milliseconds limit = std::chrono::seconds(30));
  // Sends a command; `handler` (optional) gets the reply on the run loop.
  void send(const std::string& method, nlohmann::json params = nlohmann::json::object(),
            const std::string& sessionId = {}, ReplyHandler handler = nullptr);

  // Answers true for an event it dealt with, which then goes to no handler.
  using EventFilter = std::function<bool(const std::string& method, const nlohmann::json& params)>;

  // The handler of one session's events; an empty handler removes it.
  void setEventHandler(const std::string& sessionId, EventHandler handler);
  // Sees the session's events as they are read, even in the middle of a
  // call(): for a paused request the engine holds every other answer back
  // for, which must not wait for that call to end. It may only send.
  void setEventFilter(const std::string& sessionId, EventFilter filter);

  // False once the pipe broke (the browser is gone); every later call fails.
  bool connected() const { return connected_; }

 private:
  bool write(const std::string& text);
  // Reads what the pipe holds now, waiting up to `waitMs` for the first byte;
  // complete messages go to inbox_.
  void readAvailable(int waitMs);
  void takeMessage(const std::string& text);
  void scheduleDelivery();
  void deliver();
  void disconnect(std::string failure = "The web engine has stopped");
  // The reply every call gets once the connection is gone.
  DevToolsReply brokenPipe() const;

  int writeFd_;
  int readFd_;
  size_t maxMessageBytes_;
  bool connected_ = true;
  std::string failure_;
  int64_t nextId_ = 1;
  std::string partial_;
  std::map<int64_t, ReplyHandler> pending_;
  std::set<int64_t> syncIds_;
  std::map<int64_t, DevToolsReply> syncReplies_;
  std::map<std::string, EventHandler> eventHandlers_;
  std::map<std::string, EventFilter> eventFilters_;
  std::deque<std::function<void()>> inbox_;
  bool delivering_ = false;
  bool deliveryPosted_ = false;
  std::unique_ptr<RunLoop::FdWatch> watch_;
  std::shared_ptr<bool> alive_;
};

}  // namespace quorlane::web
