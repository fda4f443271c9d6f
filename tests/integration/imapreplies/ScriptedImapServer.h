#pragma once
// A hostile or odd IMAP server on 127.0.0.1, where dovecot cannot be made to
// misbehave: it greets, accepts any LOGIN (unless the test answers LOGIN
// itself) and answers every other command with what the test's handler
// returns (the reply is sent as it stands; nothing at all leaves the command
// unanswered). Each connection is served on its own thread, so a handler may
// hold its answer until the test lets it go (waitUntil). It records the
// command lines it received, without their tags, and the connection each
// came on, counted from 1.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "integration/support/LoopbackServer.h"

namespace quorlane::test {

class ScriptedImapServer {
 public:
  // The reply to one command, given its tag and the line after the tag.
  using Handler = std::function<std::string(const std::string& tag, const std::string& command)>;
  // A reply that makes the server close the connection instead.
  static constexpr const char* kHangUp = "\x04";

  // A greeting that names what the server offers: no STARTTLS.
  static constexpr const char* kGreeting = "* OK [CAPABILITY IMAP4rev1] ready\r\n";

  explicit ScriptedImapServer(Handler handler, std::string greeting = kGreeting)
      : handler_(std::move(handler)), greeting_(std::move(greeting)) {
    thread_ = std::thread([this] { acceptLoop(); });
  }
  ~ScriptedImapServer() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    server_.stopAccepting();
    thread_.join();
    for (auto& connection : connections_) connection.join();
  }
  uint16_t port() const { return server_.port(); }
  // The connection whose command the calling handler answers.
  static int connection() { return currentConnection(); }
  // LOGIN is answered by `login` instead of being accepted. Set before the run.
  void answerLoginWith(Handler login) { login_ = std::move(login); }

  struct Received {
    int connection;
    std::string command;
  };
  std::vector<Received> received() const {
    std::lock_guard lock(mutex_);
    return received_;
  }
  std::vector<std::string> commands() const {
    std::vector<std::string> lines;
    for (auto& one : received()) lines.push_back(one.command);
    return lines;
  }
  size_t count(const std::string& prefix) const {
    size_t n = 0;
    for (const auto& command : commands()) n += command.starts_with(prefix);
    return n;
  }
  // Blocks a handler until `ready` holds over what was received (checked
  // whenever a command comes) or the server stops; whether it holds.
  bool waitUntil(const std::function<bool(const std::vector<Received>&)>& ready) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return stop_ || ready(received_); });
    return ready(received_);
  }

 private:
  void acceptLoop() {
    int number = 0;
    while (!stopped()) {
      Peer peer = server_.accept(std::chrono::milliseconds(200));
      if (!peer.valid()) continue;
      connections_.emplace_back([this, peer = std::move(peer), id = ++number]() mutable { serve(peer, id); });
    }
  }
  static int& currentConnection() {
    thread_local int number = 0;
    return number;
  }
  bool stopped() const {
    std::lock_guard lock(mutex_);
    return stop_;
  }
  // Lines are read, and recorded, as they come, on a thread of their own:
  // a handler that holds its answer sees what the client sent after.
  void serve(Peer& peer, int connection) {
    currentConnection() = connection;
    peer.send(greeting_);
    std::deque<std::string> lines;
    bool ended = false;
    std::thread reader([&] {
      std::string pending;
      while (!stopped() && peer.valid()) {
        auto bytes = peer.receive(std::chrono::milliseconds(200));
        if (bytes.empty()) {
          if (!connectionAlive(peer)) break;
          continue;
        }
        pending.append(bytes.begin(), bytes.end());
        for (size_t end; (end = pending.find("\r\n")) != std::string::npos;) {
          std::string line = pending.substr(0, end);
          pending.erase(0, end + 2);
          size_t blank = line.find(' ');
          std::lock_guard lock(mutex_);
          received_.push_back({connection, blank == std::string::npos ? std::string() : line.substr(blank + 1)});
          lines.push_back(std::move(line));
        }
        changed_.notify_all();
      }
      std::lock_guard lock(mutex_);
      ended = true;
      changed_.notify_all();
    });
    while (true) {
      std::string line;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stop_ || ended || !lines.empty(); });
        if (lines.empty()) break;
        line = std::move(lines.front());
        lines.pop_front();
      }
      size_t blank = line.find(' ');
      std::string tag = line.substr(0, blank);
      std::string command = blank == std::string::npos ? std::string() : line.substr(blank + 1);
      std::string reply;
      if (!command.starts_with("LOGIN")) {
        reply = handler_(tag, command);
      } else {
        reply = login_ ? login_(tag, command) : tag + " OK logged in\r\n";
      }
      if (reply == kHangUp) {
        ::shutdown(peer.fd(), SHUT_RDWR);
        break;
      }
      if (!reply.empty() && !sendAll(peer, reply)) break;
    }
    ::shutdown(peer.fd(), SHUT_RDWR);
    reader.join();
    peer.close();
  }
  static bool connectionAlive(Peer& peer) {
    pollfd p{peer.fd(), POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) return true;
    char byte;
    return ::recv(peer.fd(), &byte, 1, MSG_PEEK) > 0;
  }
  static bool sendAll(Peer& peer, const std::string& reply) {
    size_t done = 0;
    while (done < reply.size()) {
      ssize_t sent = ::send(peer.fd(), reply.data() + done, reply.size() - done, MSG_NOSIGNAL);
      if (sent <= 0) return false;
      done += static_cast<size_t>(sent);
    }
    return true;
  }

  Handler handler_;
  Handler login_;
  std::string greeting_;
  LoopbackServer server_;
  bool stop_ = false;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Received> received_;
  // Touched by the accepting thread alone until it has been joined.
  std::list<std::thread> connections_;
  std::thread thread_;
};

}  // namespace quorlane::test
