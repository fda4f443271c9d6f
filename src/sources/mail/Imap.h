#pragma once
// The mail client: one connection to the account in the settings, tagged
// commands queued behind the login, and the server's responses turned into
// mailboxes and messages. Screens start commands and hear back through
// ImapClient. Lives for the whole run; main thread only. An account being
// set up is checked on a session of its own, which becomes the program's
// client only once the server has accepted it.

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "sources/mail/ImapClient.h"
#include "sources/mail/ImapCommand.h"
#include "sources/mail/ImapConnection.h"
#include "sources/mail/ImapFetchObject.h"
#include "sources/mail/ImapMailbox.h"
#include "sources/mail/ImapMessage.h"
#include "sources/mail/ImapReader.h"
#include "sources/mail/ImapRequest.h"
#include "sources/mail/ImapResponseAssembler.h"

namespace quorlane {

// A mail account's server and credentials.
struct ImapAccount {
  std::string host;
  int port = 0;
  int security = 0;
  std::string username;
  std::string password;

  // A host, a port above 0, a user name and a password.
  bool complete() const;
};

class Imap : public ImapConnectionDelegate, public std::enable_shared_from_this<Imap> {
 public:
  // Posted with the client as object whenever its message list changed.
  static constexpr const char* kChangedMessagesNotification = "IMAP_CHANGEDMESSAGES";
  static constexpr std::chrono::milliseconds kConnectTimeout{5000};
  // How long a command may wait for the server's next byte.
  static constexpr std::chrono::seconds kCommandTimeout{30};
  static constexpr const char* kCommandTimeoutText = "The server did not answer in time";
  // Reply bytes that count as progress and start the command time-out anew:
  // a server dripping a byte at a time cannot hold a command open.
  static constexpr uint64_t kProgressBytes = 1024 * 1024;
  static constexpr int kMaxNesting = ImapFetchObject::kMaxNesting;
  static constexpr const char* kTooDeepText = "The server's reply is nested too deeply";
  // Values one response may hold once parsed. Each costs a hundred bytes or
  // more, many times the few bytes of text it can be sent in, so a reply of
  // tiny values is refused before it takes more memory than its text. A
  // FETCH whose values and what the message would keep of them would take
  // more than twice the in-memory bound is refused too.
  static constexpr size_t kMaxValues = size_t{1} << 17;
  static constexpr const char* kTooLargeText = ImapResponseAssembler::kTooLargeText;
  // A FETCH response that does not parse ends the command under way.
  static constexpr const char* kUnreadableText = "The server's reply cannot be read";

  // A client that ends its session when the application goes to the
  // background and keeps what the screens show, so that a later command
  // opens a new session on the same mailbox. With `account`, the client
  // logs in with it instead of the settings' account.
  static std::shared_ptr<Imap> create(std::optional<ImapAccount> account = std::nullopt);
  ~Imap() override;

  // Commands; `client` may be null. A SELECT of the mailbox, or the same
  // FETCH, that is the last command under way is not sent again: `client`
  // joins it and hears its end, so two screens opening one mailbox at once
  // open it once.
  void login(const std::shared_ptr<ImapClient>& client);
  void list(const std::shared_ptr<ImapClient>& client, const std::string& refName, const std::string& mailboxName);
  void select(const std::shared_ptr<ImapClient>& client, const std::string& mailboxName);
  void examine(const std::shared_ptr<ImapClient>& client, const std::string& mailboxName);
  void fetch(const std::shared_ptr<ImapClient>& client, uint32_t firstMessage, uint32_t lastMessage,
             const std::string& filter);
  void uidFetch(const std::shared_ptr<ImapClient>& client, uint32_t uid, const std::string& filter);
  // Asks for the selected mailbox's news (new messages, expunges).
  void noop(const std::shared_ptr<ImapClient>& client);
  // Ends the session at once, whatever is pending: LOGOUT goes out when
  // logged in, the connection closes, pending commands are dropped unheard
  // and mailboxes and messages are forgotten. The next command opens a new
  // connection. `client` hears imap_LogoutFinished.
  void logout(const std::shared_ptr<ImapClient>& client);

  // Checks `account` on a session of its own: it logs in with what it was
  // given and lists the mailboxes; `client` hears imap_ListFinished or
  // imap_Error. A newer check ends an older one unheard.
  void verify(const std::shared_ptr<ImapClient>& client, ImapAccount account);
  // The session that passed its check, to take this client's place: its
  // account is stored in the settings (the password in the password store)
  // and read from there from then on, and this client's session ends. None
  // when no check has passed.
  std::shared_ptr<Imap> takeVerifiedSession();

  // The account the client logs in to.
  ImapAccount account() const;
  // Whether the account is complete.
  bool canLogin() const;
  std::shared_ptr<ImapMailbox> mailboxWithName(const std::string& name) const;
  std::shared_ptr<ImapMessage> messageWithUid(uint32_t uid) const;
  void deselectMailbox();
  void reset();

  uint32_t exists() const { return exists_; }
  uint32_t recent() const { return recent_; }
  uint32_t uidvalidity() const { return uidvalidity_; }
  bool loggedIn() const { return loggedIn_; }
  const std::shared_ptr<ImapMailbox>& selectedMailbox() const { return selectedMailbox_; }
  const std::vector<std::shared_ptr<ImapMessage>>& messages() const { return messages_; }
  const std::vector<std::shared_ptr<ImapMailbox>>& mailboxes() const { return mailboxes_; }
  const ImapConnection& connection() const { return *connection_; }
  size_t pendingRequestCount() const { return requests_.size(); }

  // Connection events.
  void imapConnection_Connected() override;
  void imapConnection_GotData(const Bytes& data) override;
  void imapConnection_Error(const std::string& text) override;
  void imapConnection_ClosedByServer() override;

  // Response parsing. readFetch answers 0 complete, 1 incomplete, 2 bad;
  // readFetchData the same for one value.
  enum ParseResult { kComplete = 0, kIncomplete = 1, kBad = 2 };
  ParseResult readFetch(ImapReader& reader, uint32_t sequenceNumber);
  ParseResult readFetchData(ImapReader& reader, ImapFetchObject& into, int depth = 0);
  ParseResult receivedList(ImapReader& reader);
  void receivedExists(uint32_t count) { exists_ = count; }
  void receivedRecent(uint32_t count) { recent_ = count; }
  void receivedUidValidity(uint32_t value);
  void receivedExpunge(uint32_t sequenceNumber);
  void receivedBye();

 private:
  Imap();
  // Closes the connection and drops what was pending on it; LOGOUT goes out
  // first when logged in. Mailboxes and messages stay.
  void endSession();
  // Going to the background: the session ends once no command is pending.
  void suspend();
  // Whether the last command under way is a SELECT of `mailbox`, or the
  // command of `words`, started with `action`: `client` then joins it and
  // hears its end, and nothing is sent.
  bool joinLastRequest(const std::shared_ptr<ImapClient>& client, void (Imap::*action)(ImapRequest&),
                       const ImapMailbox* mailbox, std::string_view words);
  // A `joinable` command keeps its words for a later one to join.
  void startRequest(const std::shared_ptr<ImapClient>& client, ImapCommand command,
                    void (Imap::*action)(ImapRequest&), std::shared_ptr<const ImapMailbox> mailbox = {},
                    bool joinable = false);
  // The listed mailbox of that name, or one made for it.
  std::shared_ptr<const ImapMailbox> mailboxNamed(const std::string& name) const;
  // The tag of the next command: A001, A002, ... A1000.
  std::string nextCode();
  void maintainConnection();
  void connectionTimeout(uint32_t connectId);
  // Restarts the wait for the server while commands are pending.
  void watchSilence();
  void failConnection(const std::string& text);
  ParseResult readLiteral(ImapReader& reader, ImapFetchObject& into);
  void writeCommand(const std::string& code, std::vector<std::string> segments);
  void pumpOutgoing();
  // One failure of the commands in `failed`, told to their clients.
  void reportError(const std::string& text, const std::deque<ImapRequest>& failed);
  void closeRequestsWithError(const std::string& text);
  void resetConnectionData();
  void clearBuffer();
  void postChangedMessages();
  // Whether `bytes` lie in the response being handled.
  bool inCurrentText(std::string_view bytes) const;
  // Handles one whole response.
  void handleResponse(ImapReader& reader);
  void completeRequest(const std::string& tag, const std::string& status, const std::string& text);
  void continuationRequested();

  void endLogin(ImapRequest& request);
  void endList(ImapRequest& request);
  void endSelect(ImapRequest& request);
  void endExamine(ImapRequest& request);
  void endFetch(ImapRequest& request);
  void endUidFetch(ImapRequest& request);
  void endNoop(ImapRequest& request);

  // One piece of outgoing bytes; a piece that ends in a literal's length
  // waits for the server's "+" before the next goes out.
  struct Outgoing {
    std::string code;
    std::string bytes;
    bool awaitsContinuation;
  };

  std::unique_ptr<ImapConnection> connection_;
  ImapResponseAssembler assembler_;
  // The large literals of the response being handled.
  const std::map<size_t, std::shared_ptr<MailTempFile>>* currentFiles_ = nullptr;
  // The text of the response being handled; a mailbox name may take it over.
  std::string* currentText_ = nullptr;
  // A reply refused while a command ran; that command ends with it.
  std::optional<std::string> replyError_;
  // Values parsed from the response being handled.
  size_t valuesInResponse_ = 0;
  uint32_t connectId_ = 0;
  uint32_t requestId_ = 0;
  // Counts opens and closes, so parsing stops when a callback closed the connection.
  uint64_t connectionGeneration_ = 0;
  bool loggedIn_ = false;
  bool maintaining_ = false;
  std::deque<ImapRequest> requests_;
  uint32_t exists_ = 0;
  uint32_t recent_ = 0;
  std::shared_ptr<ImapMailbox> selectedMailbox_;
  std::vector<std::shared_ptr<ImapMessage>> messages_;
  // Commands held back until LOGIN completes.
  std::vector<std::pair<std::string, std::vector<std::string>>> writeQueue_;
  std::deque<Outgoing> outgoing_;
  std::optional<std::string> awaitingContinuation_;
  uint32_t uidvalidity_ = 0;
  std::vector<std::shared_ptr<ImapMailbox>> mailboxes_;
  Timer connectTimer_;
  Timer commandTimer_;
  uint64_t bytesSinceWatch_ = 0;  // reply bytes since the command timer last started
  NotificationCenter::Observer backgroundObserver_;
  // The account being checked; none for the settings' account.
  std::optional<ImapAccount> account_;
  // The session checking an account for set-up.
  std::shared_ptr<Imap> candidate_;
  // The application went to the background while commands were pending.
  bool suspendWhenIdle_ = false;
  // SELECT commands sent and not yet answered: what the server reports
  // before they end belongs to the mailbox selected before.
  int selectsUnderway_ = 0;
};

}  // namespace quorlane
