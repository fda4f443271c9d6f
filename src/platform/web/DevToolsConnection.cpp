/*
 * Carries DevTools commands and their answers over the two pipes. write() sends each message with
 * its NUL, readAvailable() cuts the incoming bytes into messages, and takeMessage() sorts each
 * one. Answers a call() waits for are parked in syncReplies_. Answers to send() and all events
 * become closures in inbox_, which deliver() runs in order from the run loop, when the read watch
 * fires or after scheduleDelivery() posts it. The shared alive_ flag lets posted work and a
 * running deliver() see that the connection was destroyed under them.
 */
#include "platform/web/DevToolsConnection.h"

#include <glib.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/foundation/Log.h"

namespace quorlane::web {
namespace {

// The text of `key` in `object`, or `fallback` when it is missing or not a
// text: json::value() would throw on a field of another type.
std::string textField(const nlohmann::json& object, const char* key, const std::string& fallback = {}) {
  if (!object.is_object()) return fallback;
  auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : fallback;
}

DevToolsReply replyFrom(const nlohmann::json& message) {
  DevToolsReply reply;
  if (auto error = message.find("error"); error != message.end()) {
    // An error without a text message reads as "DevTools error", and the result stays the empty
    // object.
    reply.error = textField(*error, "message", "DevTools error");
    return reply;
  }
  // A missing or non-object result keeps the default empty object, so callers can look fields up
  // in it.
  if (auto result = message.find("result"); result != message.end() && result->is_object()) reply.result = *result;
  return reply;
}

}  // namespace

DevToolsConnection::DevToolsConnection(int writeFd, int readFd, size_t maxMessageBytes)
    : writeFd_(writeFd), readFd_(readFd), maxMessageBytes_(maxMessageBytes), alive_(std::make_shared<bool>(true)) {
  // Each wake-up reads without waiting, then hands out whatever became complete.
  watch_ = RunLoop::main().watchFd(readFd_, G_IO_IN | G_IO_HUP | G_IO_ERR, [this](unsigned) {
    readAvailable(0);
    deliver();
  });
}

// The flag is cleared first, so a deliver() whose handler destroyed this connection stops, and
// posted tasks holding the weak flag do nothing.
DevToolsConnection::~DevToolsConnection() {
  *alive_ = false;
  // The watch goes before the descriptors it polls are closed.
  watch_.reset();
  if (writeFd_ >= 0) ::close(writeFd_);
  if (readFd_ >= 0) ::close(readFd_);
}

bool DevToolsConnection::write(const std::string& text) {
  if (!connected_) return false;
  const char* data = text.c_str();
  size_t left = text.size() + 1;  // the terminating NUL ends the message
  while (left > 0) {
    const ssize_t done = ::write(writeFd_, data, left);
    if (done < 0 && errno == EINTR) continue;
    // A short write only advances the cursor. Zero, or an error other than EINTR, marks the
    // connection dead, so later commands fail at once.
    if (done <= 0) {
      disconnect();
      return false;
    }
    data += done;
    left -= size_t(done);
  }
  return true;
}

DevToolsReply DevToolsConnection::call(const std::string& method, nlohmann::json params,
                                       const std::string& sessionId, std::chrono::milliseconds limit) {
  // Ids count up from 1 per connection and are shared with send(), so each id names one waiter.
  const int64_t id = nextId_++;
  nlohmann::json message = {{"id", id}, {"method", method}, {"params", std::move(params)}};
  if (!sessionId.empty()) message["sessionId"] = sessionId;
  if (!write(message.dump())) return brokenPipe();
  // Registered before this loop reads anything, so takeMessage() finds the id and parks the reply
  // instead of queueing it.
  syncIds_.insert(id);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // Each poll waits only the time left: a 30 s limit with 12 s spent waits up to 18 s. Replies and
  // events read meanwhile pile up in inbox_.
  while (connected_ && !syncReplies_.count(id)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    readAvailable(int(left.count()));
  }
  syncIds_.erase(id);
  if (!inbox_.empty()) scheduleDelivery();
  auto found = syncReplies_.find(id);
  // A reply that arrives after this finds no syncIds_ entry and no pending_ handler, so it is
  // dropped.
  if (found == syncReplies_.end()) {
    if (!connected_) return brokenPipe();
    QLOG_WARN("{} got no answer in time", method);
    return DevToolsReply{nlohmann::json::object(), "The web engine did not answer"};
  }
  DevToolsReply reply = std::move(found->second);
  syncReplies_.erase(found);
  return reply;
}

void DevToolsConnection::send(const std::string& method, nlohmann::json params, const std::string& sessionId,
                              ReplyHandler handler) {
  const int64_t id = nextId_++;
  nlohmann::json message = {{"id", id}, {"method", method}, {"params", std::move(params)}};
  if (!sessionId.empty()) message["sessionId"] = sessionId;
  // Without a handler nothing is recorded, and takeMessage() drops the reply.
  if (handler) pending_[id] = std::move(handler);
  if (!write(message.dump())) {
    // disconnect() has queued the failure for every pending handler.
    scheduleDelivery();
  }
}

// One handler per session id; setting another replaces it.
void DevToolsConnection::setEventHandler(const std::string& sessionId, EventHandler handler) {
  if (handler) {
    eventHandlers_[sessionId] = std::move(handler);
  } else {
    eventHandlers_.erase(sessionId);
  }
}

void DevToolsConnection::setEventFilter(const std::string& sessionId, EventFilter filter) {
  if (filter) {
    eventFilters_[sessionId] = std::move(filter);
  } else {
    eventFilters_.erase(sessionId);
  }
}

void DevToolsConnection::readAvailable(int waitMs) {
  if (!connected_) return;
  // Only the first poll waits waitMs. Later rounds poll with 0, so the loop returns once the pipe
  // is drained.
  pollfd fd{readFd_, POLLIN, 0};
  int timeout = waitMs;
  for (;;) {
    const int ready = ::poll(&fd, 1, timeout);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return;
    // A message longer than one read is assembled in partial_ across reads.
    char buffer[65536];
    const ssize_t got = ::read(readFd_, buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) {
      disconnect();
      return;
    }
    size_t start = 0;
    // The loop runs one step past the end, where i == got appends the tail that has no NUL and
    // breaks. For the bytes a\0bc, i=1 takes message "a", then i=4 keeps "bc" in partial_.
    for (size_t i = 0; i <= size_t(got); ++i) {
      const bool ends = i < size_t(got) && buffer[i] == '\0';
      if (!ends && i < size_t(got)) continue;
      // A message longer than the limit ends the connection, whether its end
      // came in this read or is still to come.
      if (partial_.size() + (i - start) > maxMessageBytes_) {
        QLOG_ERROR("web engine message over {} bytes", maxMessageBytes_);
        partial_.clear();
        disconnect("The web engine sent a message that is too large");
        return;
      }
      partial_.append(buffer + start, i - start);
      if (!ends) break;
      // takeMessage() only parks or queues, so no handler runs inside this loop; only filters do.
      takeMessage(partial_);
      partial_.clear();
      start = i + 1;
    }
    // Keep reading what is already there, without waiting again.
    timeout = 0;
  }
}

void DevToolsConnection::takeMessage(const std::string& text) {
  // Parsed without exceptions: bad JSON is logged and dropped.
  nlohmann::json message = nlohmann::json::parse(text, nullptr, false);
  if (message.is_discarded() || !message.is_object()) {
    QLOG_WARN("unreadable message from the web engine");
    return;
  }
  // An integer id marks a reply. Anything else needs a method to count as an event.
  if (auto id = message.find("id"); id != message.end() && id->is_number_integer()) {
    const int64_t number = id->get<int64_t>();
    if (syncIds_.count(number)) {
      syncReplies_[number] = replyFrom(message);
      return;
    }
    auto handler = pending_.find(number);
    if (handler == pending_.end()) return;  // a late answer nobody waits for
    // The handler moves into the closure and leaves pending_, so a reply reaches it at most once.
    inbox_.push_back([callback = std::move(handler->second), reply = replyFrom(message)] { callback(reply); });
    pending_.erase(handler);
    return;
  }
  std::string method = textField(message, "method");
  if (method.empty()) return;
  std::string session = textField(message, "sessionId");
  auto found = message.find("params");
  nlohmann::json params = found != message.end() && found->is_object() ? *found : nlohmann::json::object();
  // A filter runs now, even inside call(), and claims the event by answering true.
  if (auto filter = eventFilters_.find(session); filter != eventFilters_.end() && filter->second(method, params)) return;
  // The handler is looked up at delivery time, so one removed after the event was read never sees
  // it.
  inbox_.push_back([this, session = std::move(session), method = std::move(method), params = std::move(params)] {
    auto handler = eventHandlers_.find(session);
    if (handler == eventHandlers_.end()) return;
    // The handler may replace itself; call a copy.
    EventHandler callback = handler->second;
    callback(method, params);
  });
}

void DevToolsConnection::scheduleDelivery() {
  // At most one delivery task is posted at a time.
  if (deliveryPosted_) return;
  deliveryPosted_ = true;
  std::weak_ptr<bool> alive = alive_;
  RunLoop::main().post([this, alive] {
    auto flag = alive.lock();
    if (!flag || !*flag) return;
    deliveryPosted_ = false;
    deliver();
  });
}

void DevToolsConnection::deliver() {
  // A callback that reaches deliver() again returns at once, and the outer loop keeps the order.
  if (delivering_) return;
  delivering_ = true;
  // This copy outlives the object, so the loop can stop after a handler destroyed the connection
  // without touching its members.
  std::shared_ptr<bool> alive = alive_;
  while (*alive && !inbox_.empty()) {
    auto next = std::move(inbox_.front());
    inbox_.pop_front();
    next();
  }
  if (*alive) delivering_ = false;
}

// Used only once disconnected, when failure_ holds the text disconnect() was given.
DevToolsReply DevToolsConnection::brokenPipe() const { return DevToolsReply{nlohmann::json::object(), failure_}; }

void DevToolsConnection::disconnect(std::string failure) {
  // Runs once: later failures keep the first text.
  if (!connected_) return;
  connected_ = false;
  failure_ = std::move(failure);
  // The watch may be the caller; drop it once that call has returned.
  std::weak_ptr<bool> alive = alive_;
  RunLoop::main().post([this, alive] {
    if (auto flag = alive.lock(); flag && *flag) watch_.reset();
  });
  QLOG_WARN("the web engine's pipe closed: {}", failure_);
  // Every waiting handler is answered with the failure through inbox_; these run on a later
  // delivery, not here.
  for (auto& [id, handler] : pending_) {
    inbox_.push_back([callback = std::move(handler), reply = brokenPipe()] { callback(reply); });
  }
  pending_.clear();
}

}  // namespace quorlane::web
