#pragma once
// The connection of the IMAP client to its server, on the main run loop:
// implicit TLS (security on port 993), STARTTLS required (security on any
// other port) or, with no security chosen, STARTTLS whenever the server
// offers it, so the password goes out in clear only to a server that offers
// no encryption. It counts as connected once the server's greeting has
// arrived (after the TLS handshake when there is one), so a peer that
// accepts and stays silent never looks connected. Writes that the socket
// takes only in part keep their remainder queued and go out first.

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"

namespace quorlane {

namespace net {
class TlsStream;
}

class ImapConnectionDelegate {
 public:
  virtual ~ImapConnectionDelegate() = default;
  virtual void imapConnection_Connected() = 0;
  virtual void imapConnection_GotData(const Bytes& data) = 0;
  virtual void imapConnection_Error(const std::string& text) = 0;
  virtual void imapConnection_ClosedByServer() = 0;
};

class ImapConnection {
 public:
  // Security levels as the settings store them.
  static constexpr int kSecurityNone = 0;
  static constexpr int kImplicitTlsPort = 993;
  // Authorities trusted besides the system's, for servers of a private CA.
  static constexpr const char* kCaFileVariable = "QUORLANE_IMAP_CA";

  explicit ImapConnection(std::weak_ptr<ImapConnectionDelegate> delegate);
  ~ImapConnection();
  ImapConnection(const ImapConnection&) = delete;
  ImapConnection& operator=(const ImapConnection&) = delete;

  void connectToHost(const std::string& host, int port, int security);
  void close();
  void write(std::string data);
  bool connected() const { return state_ == State::Open; }
  bool connecting() const { return state_ != State::Open && state_ != State::Closed && state_ != State::Failed; }

 private:
  enum class State { Closed, Connecting, AwaitCapability, AwaitStartTls, Handshaking, AwaitGreeting, Open, Failed };
  enum class Tls { Implicit, Required, IfOffered };
  enum class Io { Plain, Tls };

  void updateWriteWatch();
  void handleEvent(unsigned events);
  void finishTcpConnect();
  void startTls();
  void continueHandshake();
  void readAvailable();
  void flushWrites();
  void handleLine(std::string_view line);
  // STARTTLS when `offered` (or required), else the session starts in clear.
  void chooseStartTls(bool offered);
  void openSession();
  void consumeSetupBytes(Bytes bytes);
  // By value: the text may live in the TLS stream that failing lets go.
  void fail(std::string text);
  void sendRaw(const std::string& line);
  std::unique_ptr<RunLoop::FdWatch> makeWatch(unsigned events);
  static void retire(std::unique_ptr<RunLoop::FdWatch> watch);
  std::shared_ptr<ImapConnectionDelegate> delegate() const { return delegate_.lock(); }

  std::weak_ptr<ImapConnectionDelegate> delegate_;
  State state_ = State::Closed;
  int fd_ = -1;
  std::string host_;
  Tls tlsMode_ = Tls::IfOffered;
  // The server's answer to CAPABILITY named STARTTLS.
  bool startTlsOffered_ = false;
  std::unique_ptr<net::TlsStream> tls_;
  // Reading is watched for the socket's whole life, writing only while
  // something waits to go out.
  std::unique_ptr<RunLoop::FdWatch> readWatch_;
  std::unique_ptr<RunLoop::FdWatch> writeWatch_;
  bool wantWriteForTls_ = false;
  // Byte blocks not yet written; the first may be partly written already.
  std::deque<std::string> writeQueue_;
  size_t firstOffset_ = 0;
  // Bytes read before the connection counts as open (greeting, STARTTLS reply).
  std::string setupBuffer_;
  // Renewed for every socket; watches of an older one see it expired.
  std::shared_ptr<bool> socketToken_;
};

}  // namespace quorlane
