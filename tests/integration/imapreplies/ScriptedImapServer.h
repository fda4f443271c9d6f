#pragma once
// A hostile or odd IMAP server on 127.0.0.1, where dovecot cannot be made to
// misbehave: it greets, accepts any LOGIN and answers every other command
// with what the test's handler returns (the reply is sent as it stands;
// nothing at all leaves the command unanswered). It records the command
// lines it received, without their tags.

#include <atomic>
#include <functional>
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
    thread_ = std::thread([this] { serve(); });
  }
  ~ScriptedImapServer() {
    stop_ = true;
    server_.stopAccepting();
    thread_.join();
  }
  uint16_t port() const { return server_.port(); }
  std::vector<std::string> commands() const {
    std::lock_guard lock(mutex_);
    return commands_;
  }
  size_t count(const std::string& prefix) const {
    size_t n = 0;
    for (const auto& command : commands()) n += command.starts_with(prefix);
    return n;
  }

 private:
  void serve() {
    while (!stop_) {
      Peer peer = server_.accept(std::chrono::milliseconds(200));
      if (!peer.valid()) continue;
      peer.send(greeting_);
      std::string pending;
      while (!stop_) {
        if (!peer.valid()) break;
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
          std::string tag = line.substr(0, blank);
          std::string command = blank == std::string::npos ? std::string() : line.substr(blank + 1);
          {
            std::lock_guard lock(mutex_);
            commands_.push_back(command);
          }
          std::string reply = command.starts_with("LOGIN") ? tag + " OK logged in\r\n" : handler_(tag, command);
          if (reply == kHangUp) {
            peer.close();
            break;
          }
          if (!reply.empty() && !sendAll(peer, reply)) break;
        }
      }
    }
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
  std::string greeting_;
  LoopbackServer server_;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<std::string> commands_;
  std::thread thread_;
};

}  // namespace quorlane::test
