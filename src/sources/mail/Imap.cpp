#include "sources/mail/Imap.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "core/Globals.h"
#include "core/settings/Settings.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"

namespace quorlane {

namespace {

constexpr std::string_view kLoginCommand = "LOGIN";
constexpr const char* kConnectionClosed = "Connection closed";
// Characters that end an atom.
constexpr std::string_view kAtomEnd = " ()[]{}\"\r\n";

// Tells each client of the command that it ended.
void tell(const ImapRequest& request, void (ImapClient::*finished)()) {
  for (const auto& client : request.clients) (*client.*finished)();
}

uint32_t clampToUid(uint64_t value) {
  return static_cast<uint32_t>(std::min<uint64_t>(value, std::numeric_limits<uint32_t>::max()));
}

std::optional<uint32_t> parseUnsigned(std::string_view text) {
  ImapReader reader(text);
  auto number = reader.readNumber();
  if (!number || !reader.eof()) return std::nullopt;
  return clampToUid(*number);
}

// The bytes of an atom at the reader, possibly empty.
std::string_view readAtom(ImapReader& reader) {
  auto rest = reader.data().substr(reader.pos());
  size_t length = std::min(rest.find_first_of(kAtomEnd), rest.size());
  reader.skip(length);
  return rest.substr(0, length);
}

// A word of a response as it lies there; a quoted one with its escapes.
struct Word {
  std::string_view bytes;
  bool quoted = false;

  std::string text() const { return quoted ? ImapReader::unescaped(bytes) : std::string(bytes); }
  // The text made in `response`, which holds the word and is emptied: a
  // word as large as its response is held once, never beside a copy.
  std::string takeFrom(std::string& response) const {
    const auto start = static_cast<size_t>(bytes.data() - response.data());
    const size_t length = bytes.size();
    std::string text = std::move(response);
    response.clear();
    text.resize(start + length);
    text.erase(0, start);
    if (quoted) ImapReader::unescape(text);
    return text;
  }
};

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::toupper(x) == std::toupper(y);
         });
}

}  // namespace

std::shared_ptr<Imap> Imap::create(std::optional<ImapAccount> account) {
  std::shared_ptr<Imap> imap(new Imap());
  imap->account_ = std::move(account);
  imap->connection_ = std::make_unique<ImapConnection>(std::weak_ptr<ImapConnectionDelegate>(imap));
  std::weak_ptr<Imap> weak = imap;
  imap->backgroundObserver_ = NotificationCenter::defaultCenter().addObserver(
      ui::Application::DidEnterBackgroundNotification, nullptr, [weak](const Notification&) {
        if (auto self = weak.lock()) self->suspend();
      });
  return imap;
}

bool ImapAccount::complete() const { return !host.empty() && port > 0 && !username.empty() && !password.empty(); }

Imap::Imap() = default;
Imap::~Imap() = default;

// Commands

void Imap::login(const std::shared_ptr<ImapClient>& client) {
  const ImapAccount login = account();
  ImapCommand command;
  command.text(kLoginCommand).text(" ");
  command.string(login.username).text(" ");
  command.string(login.password);
  startRequest(client, std::move(command), &Imap::endLogin);
}

void Imap::list(const std::shared_ptr<ImapClient>& client, const std::string& refName,
                const std::string& mailboxName) {
  ImapCommand command;
  command.text("LIST ").string(refName).text(" ").string(mailboxName);
  startRequest(client, std::move(command), &Imap::endList);
}

void Imap::select(const std::shared_ptr<ImapClient>& client, const std::string& mailboxName) {
  auto mailbox = mailboxNamed(mailboxName);
  // Asked before the line is made: a name may be as long as a reply, and a
  // joined SELECT sends nothing.
  if (joinLastRequest(client, &Imap::endSelect, mailbox.get(), {})) return;
  ImapCommand command;
  command.text("SELECT ").string(mailboxName);
  startRequest(client, std::move(command), &Imap::endSelect, std::move(mailbox));
}

void Imap::examine(const std::shared_ptr<ImapClient>& client, const std::string& mailboxName) {
  ImapCommand command;
  command.text("EXAMINE ").string(mailboxName);
  startRequest(client, std::move(command), &Imap::endExamine, mailboxNamed(mailboxName));
}

void Imap::fetch(const std::shared_ptr<ImapClient>& client, uint32_t firstMessage, uint32_t lastMessage,
                 const std::string& filter) {
  std::string set = firstMessage == lastMessage ? std::to_string(firstMessage)
                                                : std::to_string(firstMessage) + ":" + std::to_string(lastMessage);
  ImapCommand command;
  command.text("FETCH " + set + " (UID " + filter + ")");
  if (joinLastRequest(client, &Imap::endFetch, nullptr, command.start())) return;
  startRequest(client, std::move(command), &Imap::endFetch, {}, true);
}

void Imap::uidFetch(const std::shared_ptr<ImapClient>& client, uint32_t uid, const std::string& filter) {
  ImapCommand command;
  command.text("UID FETCH " + std::to_string(uid) + " (UID" + (filter.empty() ? "" : " " + filter) + ")");
  startRequest(client, std::move(command), &Imap::endUidFetch);
}

void Imap::noop(const std::shared_ptr<ImapClient>& client) {
  ImapCommand command;
  command.text("NOOP");
  startRequest(client, std::move(command), &Imap::endNoop);
}

void Imap::logout(const std::shared_ptr<ImapClient>& client) {
  // The account's answers, even those still on their way, show nowhere.
  endSession();
  reset();
  if (client) client->imap_LogoutFinished();
}

void Imap::endSession() {
  if (loggedIn_ && connection_->connected() && !awaitingContinuation_) {
    connection_->write(nextCode() + " LOGOUT\r\n");
  }
  connection_->close();
  connectTimer_.cancel();
  commandTimer_.cancel();
  ++connectId_;
  clearBuffer();
  requests_.clear();
  replyError_.reset();
  selectsUnderway_ = 0;
  suspendWhenIdle_ = false;
  resetConnectionData();
}

void Imap::suspend() {
  if (!connection_->connected() && !connection_->connecting()) return;
  // What is under way ends first: a screen waiting for it is answered.
  if (!requests_.empty()) {
    suspendWhenIdle_ = true;
    return;
  }
  endSession();
}

void Imap::verify(const std::shared_ptr<ImapClient>& client, ImapAccount account) {
  if (candidate_) candidate_->logout(nullptr);
  candidate_ = create(std::move(account));
  candidate_->list(client, "", "*");
}

std::shared_ptr<Imap> Imap::takeVerifiedSession() {
  if (!candidate_ || !candidate_->loggedIn_) return nullptr;
  auto verified = std::move(candidate_);
  if (auto settings = globals().settings) {
    const ImapAccount& account = *verified->account_;
    settings->setImapUsername(account.username);
    // The password goes to the password store, never into the settings file.
    settings->setImapPassword(account.password);
    settings->setImapHost(account.host);
    settings->setImapPort(account.port);
    settings->setImapSecurity(account.security);
  }
  verified->account_.reset();
  logout(nullptr);
  return verified;
}

ImapAccount Imap::account() const {
  if (account_) return *account_;
  ImapAccount stored;
  if (auto settings = globals().settings) {
    stored.host = settings->imapHost().value_or("");
    stored.port = settings->imapPort();
    stored.security = settings->imapSecurity();
    stored.username = settings->imapUsername().value_or("");
    stored.password = settings->imapPassword().value_or("");
  }
  return stored;
}

bool Imap::canLogin() const { return account().complete(); }

std::shared_ptr<ImapMailbox> Imap::mailboxWithName(const std::string& name) const {
  for (auto it = mailboxes_.rbegin(); it != mailboxes_.rend(); ++it) {
    if ((*it)->name() == name) return *it;
  }
  return nullptr;
}

std::shared_ptr<ImapMessage> Imap::messageWithUid(uint32_t uid) const {
  for (auto it = messages_.rbegin(); it != messages_.rend(); ++it) {
    if ((*it)->uid() == uid) return *it;
  }
  return nullptr;
}

std::shared_ptr<const ImapMailbox> Imap::mailboxNamed(const std::string& name) const {
  if (auto listed = mailboxWithName(name)) return listed;
  auto mailbox = std::make_shared<ImapMailbox>();
  mailbox->setName(name);
  return mailbox;
}

void Imap::deselectMailbox() {
  uidvalidity_ = 0;
  selectedMailbox_.reset();
  messages_.clear();
}

void Imap::reset() {
  deselectMailbox();
  mailboxes_.clear();
}

// Sending

bool Imap::joinLastRequest(const std::shared_ptr<ImapClient>& client, void (Imap::*action)(ImapRequest&),
                           const ImapMailbox* mailbox, std::string_view words) {
  // The last command under way, when it is this same one, answers for
  // both: nothing sent after it could change that answer. A command is
  // under way only on a connection that is open or opening.
  if (requests_.empty()) return false;
  ImapRequest& last = requests_.back();
  const bool same = last.action == action && (mailbox ? last.mailbox && last.mailbox->name() == mailbox->name()
                                                      : !last.words.empty() && last.words == words);
  if (!same) return false;
  if (client) last.clients.push_back(client);
  return true;
}

void Imap::startRequest(const std::shared_ptr<ImapClient>& client, ImapCommand command,
                        void (Imap::*action)(ImapRequest&), std::shared_ptr<const ImapMailbox> mailbox,
                        bool joinable) {
  bool isLogin = command.start().starts_with(kLoginCommand);
  if (!isLogin) maintainConnection();
  const std::string code = nextCode();
  ImapRequest request{code, {}, action, std::move(mailbox), {}, isLogin};
  if (client) request.clients.push_back(client);
  if (joinable && !request.mailbox) request.words = command.start();
  if (action == &Imap::endSelect) ++selectsUnderway_;
  requests_.push_back(std::move(request));
  auto segments = std::move(command).takeSegments();
  if (loggedIn_ || isLogin) {
    writeCommand(code, std::move(segments));
  } else {
    writeQueue_.emplace_back(code, std::move(segments));
  }
  watchSilence();
}

std::string Imap::nextCode() {
  char code[16];
  std::snprintf(code, sizeof code, "A%03u", ++requestId_);
  return code;
}

void Imap::watchSilence() {
  if (requests_.empty()) {
    commandTimer_.cancel();
    return;
  }
  bytesSinceWatch_ = 0;
  std::weak_ptr<Imap> weak = weak_from_this();
  uint64_t generation = connectionGeneration_;
  commandTimer_ = Timer(kCommandTimeout, [weak, generation] {
    auto self = weak.lock();
    if (self && generation == self->connectionGeneration_) self->failConnection(kCommandTimeoutText);
  });
}

void Imap::failConnection(const std::string& text) {
  connection_->close();
  clearBuffer();
  closeRequestsWithError(text);
}

void Imap::writeCommand(const std::string& code, std::vector<std::string> segments) {
  // The tag and the line end go out as pieces of their own: a segment is
  // never copied to add them.
  outgoing_.push_back(Outgoing{code, code + " ", false});
  for (size_t i = 0; i < segments.size(); ++i) {
    outgoing_.push_back(Outgoing{code, std::move(segments[i]), i + 1 < segments.size()});
  }
  outgoing_.push_back(Outgoing{code, "\r\n", false});
  pumpOutgoing();
}

void Imap::pumpOutgoing() {
  while (!outgoing_.empty() && !awaitingContinuation_) {
    auto piece = std::move(outgoing_.front());
    outgoing_.pop_front();
    if (piece.awaitsContinuation) awaitingContinuation_ = piece.code;
    connection_->write(std::move(piece.bytes));
  }
}

void Imap::continuationRequested() {
  awaitingContinuation_.reset();
  pumpOutgoing();
}

void Imap::maintainConnection() {
  if (maintaining_ || connection_->connected() || connection_->connecting()) return;
  maintaining_ = true;
  const ImapAccount server = account();
  clearBuffer();
  outgoing_.clear();
  awaitingContinuation_.reset();
  connection_->connectToHost(server.host, server.port, server.security);
  login(nullptr);
  if (selectedMailbox_) select(nullptr, selectedMailbox_->name());
  // Renews the sequence numbers of the oldest and newest known messages.
  if (!messages_.empty()) {
    uidFetch(nullptr, messages_.front()->uid(), "");
    if (messages_.size() > 1) uidFetch(nullptr, messages_.back()->uid(), "");
  }
  uint32_t attempt = connectId_;
  std::weak_ptr<Imap> weak = weak_from_this();
  connectTimer_ = Timer(kConnectTimeout, [weak, attempt] {
    if (auto self = weak.lock()) self->connectionTimeout(attempt);
  });
  maintaining_ = false;
}

void Imap::connectionTimeout(uint32_t connectId) {
  if (connectId != connectId_) return;
  failConnection("Connection timeout");
}

// Completion and failure

void Imap::reportError(const std::string& text, const std::deque<ImapRequest>& failed) {
  QLOG_ERROR("Imap Error: {}", text);
  // Each client hears it once, in the order they last asked; the last to
  // ask is the screen the user just turned to, and it alone shows it.
  std::vector<std::shared_ptr<ImapClient>> clients;
  for (const auto& request : failed) {
    for (const auto& client : request.clients) {
      std::erase(clients, client);
      clients.push_back(client);
    }
  }
  for (size_t i = 0; i < clients.size(); ++i) clients[i]->imap_Error(text, i + 1 == clients.size());
}

void Imap::closeRequestsWithError(const std::string& text) {
  // The connection's state is reset first: a client that starts a command
  // from its error callback begins on a clean connection.
  std::deque<ImapRequest> failed;
  failed.swap(requests_);
  selectsUnderway_ = 0;
  suspendWhenIdle_ = false;
  resetConnectionData();
  commandTimer_.cancel();
  replyError_.reset();
  reportError(text, failed);
}

void Imap::resetConnectionData() {
  loggedIn_ = false;
  for (auto& message : messages_) message->setSequenceNumber(0);
  writeQueue_.clear();
  outgoing_.clear();
  awaitingContinuation_.reset();
}

void Imap::clearBuffer() {
  assembler_.clear();
  ++connectionGeneration_;
}

void Imap::postChangedMessages() { NotificationCenter::defaultCenter().post(kChangedMessagesNotification, this); }

void Imap::completeRequest(const std::string& tag, const std::string& status, const std::string& text) {
  if (awaitingContinuation_ == tag) {
    // The server refused a literal: the rest of that command never goes out.
    std::erase_if(outgoing_, [&tag](const Outgoing& piece) { return piece.code == tag; });
    awaitingContinuation_.reset();
  }
  auto found = std::find_if(requests_.rbegin(), requests_.rend(),
                            [&tag](const ImapRequest& request) { return request.code == tag; });
  if (found == requests_.rend()) return;
  ImapRequest request = std::move(*found);
  requests_.erase(std::next(found).base());
  if (request.action == &Imap::endSelect && selectsUnderway_ > 0) --selectsUnderway_;
  watchSilence();
  auto refused = std::exchange(replyError_, std::nullopt);
  if (status == "OK" && !refused) {
    (this->*request.action)(request);
  } else if (request.login) {
    // What waits behind the login fails with it, as one failure.
    requests_.push_front(std::move(request));
    failConnection(refused.value_or(text));
    return;
  } else {
    std::deque<ImapRequest> failed;
    failed.push_back(std::move(request));
    reportError(refused.value_or(text), failed);
  }
  pumpOutgoing();
  // In the background the session ends once nothing is left to answer.
  if (suspendWhenIdle_ && requests_.empty()) endSession();
}

void Imap::endLogin(ImapRequest& request) {
  loggedIn_ = true;
  auto held = std::move(writeQueue_);
  writeQueue_.clear();
  for (auto& [code, segments] : held) writeCommand(code, std::move(segments));
  tell(request, &ImapClient::imap_LoginFinished);
}

void Imap::endSelect(ImapRequest& request) {
  selectedMailbox_ = mailboxWithName(request.mailbox->name());
  tell(request, &ImapClient::imap_SelectFinished);
}

void Imap::endList(ImapRequest& request) {
  tell(request, &ImapClient::imap_ListFinished);
}
void Imap::endExamine(ImapRequest& request) {
  tell(request, &ImapClient::imap_ExamineFinished);
}
void Imap::endFetch(ImapRequest& request) {
  tell(request, &ImapClient::imap_FetchFinished);
}
void Imap::endUidFetch(ImapRequest& request) {
  tell(request, &ImapClient::imap_UidFetchFinished);
}
void Imap::endNoop(ImapRequest& request) {
  tell(request, &ImapClient::imap_NoopFinished);
}

// Connection events

void Imap::imapConnection_Connected() {
  ++connectId_;
  clearBuffer();
  // The commands waiting for this connection are timed on it from now.
  watchSilence();
}

void Imap::imapConnection_Error(const std::string& text) {
  QLOG_ERROR("imapConnection_Error: {}", text);
  // Raised first, so the pending timeout does nothing and an attempt that a
  // client starts from its error callback gets a timeout of its own.
  ++connectId_;
  clearBuffer();
  closeRequestsWithError(text);
}

void Imap::imapConnection_ClosedByServer() {
  clearBuffer();
  // Nothing will answer what is still pending.
  closeRequestsWithError(kConnectionClosed);
}

void Imap::imapConnection_GotData(const Bytes& data) {
  auto self = shared_from_this();
  uint64_t generation = connectionGeneration_;
  // Only a completed command or a real stretch of reply is progress.
  bytesSinceWatch_ += data.size();
  if (bytesSinceWatch_ >= kProgressBytes) watchSilence();
  if (auto error = assembler_.append(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()))) {
    failConnection(*error);
    return;
  }
  while (auto response = assembler_.next()) {
    currentFiles_ = &response->files;
    currentText_ = &response->text;
    valuesInResponse_ = 0;
    ImapReader reader(response->text);
    handleResponse(reader);
    currentFiles_ = nullptr;
    currentText_ = nullptr;
    // A callback closed the connection: the rest belongs to nobody.
    if (generation != connectionGeneration_) return;
  }
}

bool Imap::inCurrentText(std::string_view bytes) const {
  return currentText_ && bytes.data() >= currentText_->data() &&
         bytes.data() + bytes.size() <= currentText_->data() + currentText_->size();
}

void Imap::handleResponse(ImapReader& reader) {
  char first = reader.currentChar();
  if (first == '*') {
    reader.nextChar();
    reader.skipSpaces();
    std::string token = reader.readStringUntilSet(" \r\n");
    if (token == "LIST") {
      if (receivedList(reader) != kComplete) QLOG_ERROR("Error reading LIST");
    } else if (token == "BYE") {
      receivedBye();
    } else {
      auto number = parseUnsigned(token);
      uint32_t n = number.value_or(0);
      std::string second = reader.readStringUntilSet(" \r\n");
      if (second == "EXISTS") {
        receivedExists(n);
      } else if (second == "RECENT") {
        receivedRecent(n);
      } else if (second == "[UIDVALIDITY") {
        if (auto value = parseUnsigned(reader.readStringUntil(']'))) receivedUidValidity(*value);
      } else if (second == "EXPUNGE" && number) {
        receivedExpunge(n);
      } else if (second == "FETCH" && number) {
        if (readFetch(reader, n) != kComplete) {
          QLOG_ERROR("Error reading FETCH");
          // The command under way ends with it instead of reporting success.
          if (!replyError_ && !requests_.empty()) replyError_ = kUnreadableText;
        }
      }
    }
  } else if (first == '+') {
    continuationRequested();
  } else if (first == 'A') {
    // Words end at a blank or the line's end, never beyond the line.
    auto endedLine = [&reader] { return reader.data()[reader.pos() - 1] != ' '; };
    std::string tag = reader.readStringUntilSet(" \r\n");
    std::string status, text;
    if (!endedLine()) status = reader.readStringUntilSet(" \r\n");
    if (!status.empty() && !endedLine()) text = reader.readString();
    completeRequest(tag, status, text);
  }
}

Imap::ParseResult Imap::receivedList(ImapReader& reader) {
  reader.readStringUntil('(');
  std::string flags = reader.readStringUntil(')');
  reader.skipSpaces();
  auto mailbox = std::make_shared<ImapMailbox>();
  mailbox->setNoinferiors(flags.find("\\Noinferiors") != std::string::npos);
  mailbox->setNoselect(flags.find("\\Noselect") != std::string::npos);
  mailbox->setMarked(flags.find("\\Marked") != std::string::npos);
  mailbox->setUnmarked(flags.find("\\Unmarked") != std::string::npos);
  auto readWord = [this, &reader](Word& into) -> ParseResult {
    if (reader.currentChar() == '{') {
      ImapFetchObject literal;
      auto result = readLiteral(reader, literal);
      if (literal.file) return kBad;
      into.bytes = literal.text();
      return result;
    }
    if (auto quoted = reader.readQuoted()) {
      into = {*quoted, true};
      return kComplete;
    }
    into.bytes = readAtom(reader);
    return kComplete;
  };
  Word delimiter, name;
  if (auto result = readWord(delimiter); result != kComplete) return result;
  reader.skipSpaces();
  if (auto result = readWord(name); result != kComplete) return result;
  mailbox->setDelimiter(delimiter.text());
  // A name that is most of its response (a server may send one as large as
  // a reply may be) takes over the response's bytes; the reader is done.
  const bool takeOver = inCurrentText(name.bytes) && name.bytes.size() > currentText_->size() / 2;
  mailbox->setName(takeOver ? name.takeFrom(*currentText_) : name.text());
  auto existing = std::find_if(mailboxes_.begin(), mailboxes_.end(),
                               [&mailbox](const auto& known) { return known->name() == mailbox->name(); });
  if (existing != mailboxes_.end()) {
    *existing = mailbox;
  } else {
    mailboxes_.push_back(mailbox);
  }
  return kComplete;
}

void Imap::receivedUidValidity(uint32_t value) {
  if (value == uidvalidity_) return;
  uidvalidity_ = value;
  if (messages_.empty()) return;
  messages_.clear();
  postChangedMessages();
}

void Imap::receivedExpunge(uint32_t sequenceNumber) {
  // It removes a message of the mailbox selected before.
  if (selectsUnderway_ > 0) return;
  if (exists_ > 0) --exists_;
  std::erase_if(messages_, [sequenceNumber](const auto& message) { return message->sequenceNumber() == sequenceNumber; });
  for (auto& message : messages_) {
    if (message->sequenceNumber() > sequenceNumber) message->setSequenceNumber(message->sequenceNumber() - 1);
  }
  postChangedMessages();
}

void Imap::receivedBye() { resetConnectionData(); }

Imap::ParseResult Imap::readFetch(ImapReader& reader, uint32_t sequenceNumber) {
  reader.readStringUntil('(');
  if (reader.eof()) return kBad;
  ImapItems items;
  while (reader.currentChar() != ')') {
    if (reader.eof()) return kBad;
    auto rest = reader.data().substr(reader.pos());
    size_t nameLength = std::min(rest.find_first_of(" [()\r\n"), rest.size());
    std::string name(rest.substr(0, nameLength));
    reader.skip(nameLength);
    if (reader.skipChar('[')) {
      auto section = reader.data().substr(reader.pos());
      size_t close = section.find(']');
      if (close == std::string_view::npos) return kBad;
      name += "[" + std::string(section.substr(0, close)) + "]";
      reader.skip(close + 1);
      // A partial fetch names its origin: BODY[1]<0>.
      if (reader.currentChar() == '<') reader.readStringUntil('>');
    }
    if (name.empty()) return kBad;
    reader.skipSpaces();
    ImapFetchObject value;
    if (name == "FLAGS" && reader.currentChar() == '(') {
      reader.readStringUntil(')');
    } else {
      auto result = readFetchData(reader, value);
      if (result != kComplete) return result;
      items[name] = std::move(value);
    }
    reader.skipSpaces();
    if (reader.eof()) return kBad;
  }
  reader.nextChar();
  auto uid = items.find("UID");
  if (uid == items.end() || !uid->second.isNumber()) {
    // An update the server sends of its own accord (new flags) need not
    // name the uid; it holds nothing the messages keep.
    QLOG_INFO("No UID in FETCH response");
    return kComplete;
  }
  // The message keeps copies of what it reads. Beside the response and its
  // parsed values (each counted twice: the lists they sit in grow by
  // doubling) they must leave the whole within twice the bound.
  const size_t response = currentText_ ? currentText_->capacity() : reader.data().size();
  const size_t bound = 2 * assembler_.limits().maxInMemory;
  if (response + valuesInResponse_ * 2 * sizeof(ImapFetchObject) + ImapMessage::keptAtMost(items) > bound) {
    replyError_ = kTooLargeText;
    return kBad;
  }
  // A message of the mailbox selected before, still on its way when
  // another was asked for: it is not one of the new mailbox's.
  if (selectsUnderway_ > 0) return kComplete;
  uint32_t uidValue = clampToUid(uid->second.intValue);
  auto position = std::lower_bound(messages_.begin(), messages_.end(), uidValue,
                                   [](const auto& message, uint32_t value) { return message->uid() < value; });
  std::shared_ptr<ImapMessage> message;
  if (position != messages_.end() && (*position)->uid() == uidValue) {
    message = *position;
  } else {
    message = *messages_.insert(position, std::make_shared<ImapMessage>());
  }
  message->setSequenceNumber(sequenceNumber);
  message->addImapContent(items);
  postChangedMessages();
  return kComplete;
}

Imap::ParseResult Imap::readFetchData(ImapReader& reader, ImapFetchObject& into, int depth) {
  if (reader.eof()) return kBad;
  if (++valuesInResponse_ > kMaxValues) {
    replyError_ = kTooLargeText;
    return kBad;
  }
  char c = reader.currentChar();
  if (c == '(') {
    if (depth >= kMaxNesting) {
      replyError_ = kTooDeepText;
      return kBad;
    }
    reader.nextChar();
    into.type = ImapFetchObject::Type::List;
    reader.skipSpaces();
    while (reader.currentChar() != ')') {
      if (reader.eof()) return kBad;
      ImapFetchObject element;
      auto result = readFetchData(reader, element, depth + 1);
      if (result != kComplete) return result;
      into.objects.push_back(std::move(element));
      reader.skipSpaces();
    }
    reader.nextChar();
    return kComplete;
  }
  if (c == '"') {
    auto quoted = reader.readQuoted();
    if (!quoted) return kBad;
    into.type = ImapFetchObject::Type::String;
    if (quoted->find('\\') == std::string_view::npos) {
      into.inResponse = *quoted;
    } else if (inCurrentText(*quoted)) {
      // Undone where the bytes lie, which the reader has passed: a reply of
      // many escaped values is never copied either.
      char* bytes = currentText_->data() + (quoted->data() - currentText_->data());
      into.inResponse = std::string_view(bytes, ImapReader::unescape(bytes, quoted->size()));
    } else {
      into.stringValue = ImapReader::unescaped(*quoted);
    }
    return kComplete;
  }
  if (c == '{') return readLiteral(reader, into);
  if (c >= '0' && c <= '9') {
    auto number = reader.readNumber();
    if (!number) return kBad;
    into.type = ImapFetchObject::Type::Number;
    into.intValue = *number;
    return kComplete;
  }
  auto atom = readAtom(reader);
  if (atom.empty()) return kBad;
  if (equalsIgnoringCase(atom, "NIL")) {
    into.type = ImapFetchObject::Type::Nil;
  } else {
    into.type = ImapFetchObject::Type::String;
    into.inResponse = atom;
  }
  return kComplete;
}

}  // namespace quorlane

namespace quorlane {

// A literal "{n}" CR LF and its n bytes, in the response or in its file.
Imap::ParseResult Imap::readLiteral(ImapReader& reader, ImapFetchObject& into) {
  reader.skipChar('{');
  auto length = reader.readNumber();
  reader.skipChar('+');
  if (!length || !reader.skipChar('}')) return kBad;
  auto rest = reader.data().substr(reader.pos());
  size_t lineEnd = rest.find('\n');
  if (lineEnd == std::string_view::npos) return kBad;
  reader.skip(lineEnd + 1);
  into.type = ImapFetchObject::Type::String;
  if (currentFiles_) {
    if (auto file = currentFiles_->find(reader.pos()); file != currentFiles_->end()) {
      into.file = file->second;
      return kComplete;
    }
  }
  auto bytes = reader.readData(*length);
  if (!bytes) return kBad;
  into.inResponse = *bytes;
  return kComplete;
}

}  // namespace quorlane
