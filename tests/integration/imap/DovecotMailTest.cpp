// The e-mail source against a real IMAP server: the client over plain,
// STARTTLS and implicit TLS, its failures, and the mailbox and message
// screens on the server's own mail.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>

#include "DovecotPeer.h"
#include "core/DocumentOpener.h"
#include "core/settings/Settings.h"
#include "integration/support/LoopbackServer.h"
#include "integration/support/WallClockWait.h"
#include "platform/ui/Application.h"
#include "screens/ScreenFixture.h"
#include "screens/controls/TopbarGraphicButton.h"
#include "sources/mail/EmailMailboxController.h"
#include "sources/mail/EmailMessageController.h"
#include "sources/mail/Imap.h"
#include "support/TestCertificates.h"

namespace quorlane {
namespace {

// DovecotPeer::add registers the server once as a gtest global environment and returns the same
// pointer to every caller. It is started before the first test and shared by every test in the
// program.
test::DovecotPeer* const peer = test::DovecotPeer::add();

// Skips the test when dovecot is not installed. Fails it when the server was found but its set-up
// reported an error, with the peer's error text as the message.
#define REQUIRE_DOVECOT()                              \
  if (peer->notInstalled()) GTEST_SKIP() << peer->error(); \
  ASSERT_TRUE(peer->ready()) << peer->error()

// Stores each finished command and each error text in arrival order. A test can then wait for the
// first answer and check that exactly one callback came, and which one.
struct Recorder : ImapClient {
  void imap_LoginFinished() override { calls.push_back("login"); }
  void imap_ListFinished() override { calls.push_back("list"); }
  void imap_SelectFinished() override { calls.push_back("select"); }
  void imap_FetchFinished() override { calls.push_back("fetch"); }
  void imap_UidFetchFinished() override { calls.push_back("uidfetch"); }
  // The bool argument is ignored; only the text is kept.
  void imap_Error(const std::string& text, bool) override { errors.push_back(text); }
  // True once anything came back, success or failure. A failure therefore ends a wait at once
  // instead of running into the wait's timeout.
  bool answered() const { return !calls.empty() || !errors.empty(); }
  std::vector<std::string> calls;
  std::vector<std::string> errors;
};

// What the message screen hands on to be opened.
struct OpenedFiles : DocumentOpener {
  // Only openFile stores anything, and it answers true so the screen takes the file as handed on;
  // the other two refuse.
  bool openURL(const std::string&) override { return false; }
  bool openFile(const std::filesystem::path& file, const std::string& = {}) override {
    files.push_back(file);
    return true;
  }
  bool printFetchedFile(const std::filesystem::path&) override { return false; }
  std::vector<std::filesystem::path> files;
};

// One way to reach the server: the security value given to the settings and whether port 993 is
// used instead of the peer's plain port. The suite pairs 0 with "none", 2 with "starttls" and 1
// with "implicit".
struct Mode {
  const char* name;
  int security;
  bool implicitPort;
};

// The account in fresh settings and a fresh client.
void useAccount(Globals& g, uint16_t port, int security, const std::string& password = test::kMailPassword) {
  // A new Settings object and a new Imap client each time, so no session, mailbox list or password
  // from an earlier call carries over. The client is made after the settings are filled.
  g.settings = std::make_shared<Settings>();
  g.settings->setImapHost("localhost");
  g.settings->setImapPort(port);
  g.settings->setImapSecurity(security);
  g.settings->setImapUsername(test::kMailUser);
  g.settings->setImapPassword(password);
  g.imap = Imap::create();
}

class ImapAgainstDovecot : public ::testing::TestWithParam<Mode> {
 protected:
  // Set before each test so the client trusts the peer's certificate authority, or set to empty
  // when the peer is not ready. The destructor removes it so a later fixture starts without it.
  ImapAgainstDovecot() { setenv(ImapConnection::kCaFileVariable, peer->ready() ? peer->caFile().c_str() : "", 1); }
  ~ImapAgainstDovecot() override { unsetenv(ImapConnection::kCaFileVariable); }
  // Implicit mode uses 993; the other modes use the free port the peer's plain listener got.
  uint16_t port(const Mode& mode) const { return mode.implicitPort ? test::kImplicitTlsPort : peer->port(); }

  ScopedGlobals globals;
};

// In the background the session ends and what the screens show stays; the
// next command opens a new session.
TEST_P(ImapAgainstDovecot, ListsMailboxesAndLogsOutInTheBackground) {
  REQUIRE_DOVECOT();
  useAccount(globals.get(), port(GetParam()), GetParam().security);
  auto imap = globals.get().imap;
  auto client = std::make_shared<Recorder>();
  // An empty reference with "*" lists every mailbox; the client has to log in first.
  imap->list(client, "", "*");
  ASSERT_TRUE(test::waitFor([&] { return client->answered(); }));
  // The client hears only of its own command: the login that list needed brings no "login" entry.
  ASSERT_EQ(client->calls, std::vector<std::string>{"list"}) << (client->errors.empty() ? "" : client->errors[0]);
  std::vector<std::string> names;
  // Names come as the server sends them, so the UTF-8 kDrafts is only found after decodeName.
  for (const auto& mailbox : imap->mailboxes()) names.push_back(ImapMailbox::decodeName(mailbox->name()));
  EXPECT_NE(std::find(names.begin(), names.end(), test::kDrafts), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "INBOX"), names.end());

  // Counted before going to the background, so the wait at the end can only be met by a later
  // login.
  const auto logins = peer->loginLines().size();
  ui::Application::shared().enterBackground();
  EXPECT_FALSE(imap->loggedIn());
  EXPECT_FALSE(imap->mailboxes().empty());
  // The same command again after the logout; it must succeed by opening a new session.
  imap->list(client, "", "*");
  ASSERT_TRUE(test::waitFor([&] { return client->calls.size() == 2 || !client->errors.empty(); }));
  EXPECT_EQ(client->calls, (std::vector<std::string>{"list", "list"}));
  // The new session shows up as one more login line in the server's log.
  EXPECT_TRUE(test::waitFor([&] { return peer->loginLines().size() > logins; }));
}

// Each instance is named after Mode::name, for example the "/starttls" suffix.
INSTANTIATE_TEST_SUITE_P(Security, ImapAgainstDovecot,
                         ::testing::Values(Mode{"none", 0, false}, Mode{"starttls", 2, false},
                                           Mode{"implicit", 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Security "None" with a server that offers STARTTLS: the password goes
// through TLS all the same.
TEST_F(ImapAgainstDovecot, NoSecurityStillLogsInOverTheStartTlsOnOffer) {
  REQUIRE_DOVECOT();
  useAccount(globals.get(), peer->port(), 0);
  // Counted first so that only logins made by this test are looked at.
  auto before = peer->loginLines().size();
  auto client = std::make_shared<Recorder>();
  globals.get().imap->list(client, "", "*");
  ASSERT_TRUE(test::waitFor([&] { return client->answered(); }));
  ASSERT_EQ(client->calls, std::vector<std::string>{"list"}) << (client->errors.empty() ? "" : client->errors[0]);
  std::vector<std::string> logins;
  // The assignment inside the wait keeps the log it last read, so its last line can be checked
  // afterwards.
  ASSERT_TRUE(test::waitFor([&] { return (logins = peer->loginLines()).size() > before; }));
  EXPECT_NE(logins.back().find(", TLS"), std::string::npos) << logins.back();
}

TEST_F(ImapAgainstDovecot, WrongPasswordReportsTheServersTextOnce) {
  REQUIRE_DOVECOT();
  useAccount(globals.get(), peer->port(), 0, "wrong");
  auto client = std::make_shared<Recorder>();
  globals.get().imap->list(client, "", "*");
  ASSERT_TRUE(test::waitFor([&] { return client->answered(); }));
  // The failed login must not go on to run list, and the error must be reported once, not again
  // for the queued command.
  EXPECT_TRUE(client->calls.empty());
  ASSERT_EQ(client->errors.size(), 1u);
  EXPECT_NE(client->errors[0].find("Authentication failed"), std::string::npos) << client->errors[0];
  // No request is left queued after the failure.
  EXPECT_EQ(globals.get().imap->pendingRequestCount(), 0u);
}

TEST_F(ImapAgainstDovecot, CertificateOfAnotherAuthorityFails) {
  REQUIRE_DOVECOT();
  test::TestCertificates other;
  ASSERT_TRUE(other.valid()) << other.error();
  // Replaces the fixture's authority with an unrelated one, so every handshake below meets a
  // certificate it cannot verify. The destructor still unsets the variable.
  setenv(ImapConnection::kCaFileVariable, other.caFile().c_str(), 1);
  // "None" checks the certificate of the STARTTLS the server offers.
  for (auto [port, security] :
       {std::pair<uint16_t, int>{test::kImplicitTlsPort, 1}, {peer->port(), 2}, {peer->port(), 0}}) {
    // A fresh client for each pass, so the failed session of the previous pass is not reused.
    useAccount(globals.get(), port, security);
    auto client = std::make_shared<Recorder>();
    globals.get().imap->list(client, "", "*");
    ASSERT_TRUE(test::waitFor([&] { return client->answered(); }));
    ASSERT_EQ(client->errors.size(), 1u);
    EXPECT_NE(client->errors[0].find("certificate"), std::string::npos) << client->errors[0];
  }
}

TEST_F(ImapAgainstDovecot, SilentServerTimesOutOnceAfterFiveSeconds) {
  // The virtual clock makes the timeout advance only through advanceClock. No REQUIRE_DOVECOT: the
  // loopback server stands in for the peer, and the test expects a timeout from it, so it never
  // completes an IMAP exchange.
  ScopedVirtualClock clock;
  test::LoopbackServer silent;
  useAccount(globals.get(), silent.port(), 0);
  auto client = std::make_shared<Recorder>();
  globals.get().imap->list(client, "", "*");
  // A zero-second wait on a condition that never holds, then runPending, so the queued work of
  // list runs before virtual time moves.
  test::waitFor([] { return false; }, std::chrono::seconds(0));
  RunLoop::main().runPending();
  // At 4.9 s nothing has been reported; 0.2 s later, at 5.1 s, exactly one timeout has.
  RunLoop::main().advanceClock(std::chrono::milliseconds(4900));
  EXPECT_TRUE(client->errors.empty());
  RunLoop::main().advanceClock(std::chrono::milliseconds(200));
  EXPECT_EQ(client->errors, std::vector<std::string>{"Connection timeout"});
  // Ten more seconds bring no second report.
  RunLoop::main().advanceClock(std::chrono::seconds(10));
  EXPECT_EQ(client->errors.size(), 1u);
}

// The screens on a headless phone, talking to the server in real time.
class MailScreens : public ScreenFixture {
 protected:
  // The account is set up only when the peer is ready; otherwise each test stops at
  // REQUIRE_DOVECOT before touching imap().
  MailScreens() {
    setenv(ImapConnection::kCaFileVariable, peer->ready() ? peer->caFile().c_str() : "", 1);
    if (peer->ready()) useAccount(globals.get(), test::kImplicitTlsPort, 1);
  }
  ~MailScreens() override { unsetenv(ImapConnection::kCaFileVariable); }
  Imap& imap() { return *globals.get().imap; }
  // The sequence numbers of the loaded messages, in the client's order.
  std::vector<uint32_t> sequenceNumbers() {
    std::vector<uint32_t> numbers;
    for (const auto& message : imap().messages()) numbers.push_back(message->sequenceNumber());
    return numbers;
  }
};

TEST_F(MailScreens, MailboxPagesRefreshesAndFollowsExpunges) {
  REQUIRE_DOVECOT();
  auto screen = std::make_shared<EmailMailboxController>();
  screen->setMailboxName("INBOX");
  showAsRoot(screen);
  // INBOX holds 100 seeded messages. The first page is the newest 21, sequence numbers 80 to 100.
  ASSERT_TRUE(test::waitFor([&] { return imap().messages().size() == 21 && !screen->isLoading(); }));
  EXPECT_EQ(sequenceNumbers().front(), 80u);
  EXPECT_EQ(sequenceNumbers().back(), 100u);
  EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 21);

  // Loading more adds the next 21 older ones in front, so the front becomes 100 - 42 + 1 = 59.
  screen->startLoadMore();
  ASSERT_TRUE(test::waitFor([&] { return imap().messages().size() == 42 && !screen->isLoading(); }));
  EXPECT_EQ(sequenceNumbers().front(), 59u);

  // Three saves take the box to 103 messages. The update adds only those three (42 + 3 = 45) at
  // the end.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(peer->addMessage("new " + std::to_string(i)));
  screen->startUpdate();
  ASSERT_TRUE(test::waitFor([&] { return imap().messages().size() == 45 && !screen->isLoading(); }));
  EXPECT_EQ(sequenceNumbers().back(), 103u);
  EXPECT_EQ(imap().messages().back()->subject(), "new 2");

  // Message 90 expunged while the box is selected: the next command hears
  // of it and the messages above move down.
  uint32_t gone = imap().messages()[31]->uid();
  ASSERT_EQ(imap().messages()[31]->sequenceNumber(), 90u);
  // Expunged behind the client's back while INBOX stays selected.
  ASSERT_TRUE(peer->doveadm("expunge -u alice mailbox INBOX uid " + std::to_string(gone)));
  // Opening a message sends a command whose reply carries the expunge. The uid disappears and
  // numbers above 90 move down by one, so 103 becomes 102.
  auto message = std::make_shared<EmailMessageController>();
  message->setUid(imap().messages().back()->uid());
  showAsRoot(message);
  ASSERT_TRUE(test::waitFor([&] { return !imap().messageWithUid(gone); }));
  EXPECT_EQ(sequenceNumbers().back(), 102u);
  EXPECT_EQ(imap().exists(), 102u);
}

TEST_F(MailScreens, MessagesShowPrintAndSaveAttachmentsWithoutMarkingThemRead) {
  REQUIRE_DOVECOT();
  auto recorder = std::make_shared<Recorder>();
  // The drafts mailbox under the name the server uses, the encoded form of kDrafts.
  imap().select(recorder, "Entw&APw-rfe");
  ASSERT_TRUE(test::waitFor([&] { return recorder->answered(); }));
  // Headers of messages 1 to 3: the peer saved mixed-pdf, plain and names into this box in that
  // order.
  imap().fetch(recorder, 1, 3, EmailMailboxController::kHeaderFilter);
  ASSERT_TRUE(test::waitFor([&] { return recorder->calls.size() == 2 || !recorder->errors.empty(); }));
  ASSERT_EQ(imap().messages().size(), 3u);
  const auto& messages = imap().messages();

  auto plain = std::make_shared<EmailMessageController>();
  plain->setUid(messages[1]->uid());
  showAsRoot(plain);
  ASSERT_TRUE(test::waitFor([&] { return plain->textContent().has_value(); }));
  // The plain view is a header block, a blank line, then the body with CRLF line ends; only the
  // start of the date is fixed.
  EXPECT_TRUE(plain->textContent()->starts_with("Subject: plain <b>text</b>\r\nFrom: Doe, John <j@example.org>\r\n"
                                                "Date: Dec 2, 2026, "))
      << *plain->textContent();
  EXPECT_TRUE(plain->textContent()->ends_with("\r\n\r\nHello & welcome,\r\nsecond line\r\n"));
  // Markup in the subject and body is escaped, so it shows literally, and line breaks become <br>.
  EXPECT_NE(plain->shownHtml().find("plain &lt;b&gt;text&lt;/b&gt;"), std::string::npos);
  EXPECT_NE(plain->shownHtml().find("Hello &amp; welcome,<br>second line"), std::string::npos);
  EXPECT_TRUE(plain->shownHtml().starts_with("<meta http-equiv=\"Content-Security-Policy\""));

  auto mixed = std::make_shared<EmailMessageController>();
  mixed->setUid(messages[0]->uid());
  showAsRoot(mixed);
  ASSERT_TRUE(test::waitFor([&] { return !mixed->shownHtml().empty(); }));
  EXPECT_NE(mixed->shownHtml().find("Gr\xC3\xBC\xC3\x9F" "e"), std::string::npos);
  EXPECT_NE(mixed->shownHtml().find("Bericht f\xC3\xBCr M\xC3\xA4rz"), std::string::npos);
  // This message is shown as HTML, so it has no text content.
  EXPECT_FALSE(mixed->textContent());
  ASSERT_EQ(mixed->attachments().size(), 1u);
  EXPECT_FALSE(mixed->btnAttach()->isHidden());

  auto opener = std::make_shared<OpenedFiles>();
  // Makes handleAttachment hand its file to this recorder; cleared afterwards so later tests get
  // no stale opener.
  DocumentOpener::setShared(opener);
  mixed->handleAttachment(0);
  ASSERT_TRUE(test::waitFor([&] { return !opener->files.empty(); }));
  DocumentOpener::setShared({});
  const std::string opened = opener->files.front().string();
  std::smatch match;
  // The saved copy has a name of twenty lower-case letters and keeps the upper-case PDF extension
  // from the mail.
  ASSERT_TRUE(std::regex_match(opened, match, std::regex("(.*/[a-z]{20}\\.PDF)"))) << opened;
  std::ifstream saved(match[1].str(), std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(content.starts_with("%PDF-1.4\n")) << content.substr(0, 20);
  EXPECT_TRUE(content.ends_with("%%EOF\n"));
  // Once saved to disk, the attachment holds no data in memory.
  EXPECT_FALSE(mixed->attachments()[0]->data());

  // findAttachments finds nothing until a message screen has fetched the message's structure.
  auto names = imap().messages()[2]->findAttachments();
  ASSERT_TRUE(names.empty());  // not fetched yet: structure unknown
  auto third = std::make_shared<EmailMessageController>();
  third->setUid(messages[2]->uid());
  showAsRoot(third);
  ASSERT_TRUE(test::waitFor([&] { return third->attachments().size() == 2; }));
  // The name parameter comes back unquoted, with the inner quotes and the UTF-8 letters kept.
  EXPECT_EQ(third->attachments()[0]->parameter("name"), "say \"hi\".txt");
  EXPECT_EQ(third->attachments()[1]->parameter("name"), "Gr\xC3\xBC\xC3\x9F" "e.txt");

  // Reading mail here leaves it unread on the server.
  auto seen = peer->doveadmOutput("search -u alice mailbox '" + std::string(test::kDrafts) + "' SEEN");
  ASSERT_TRUE(seen);
  EXPECT_EQ(*seen, "");
}

TEST_F(MailScreens, PartsWithoutParametersAndEveryCharsetShow) {
  REQUIRE_DOVECOT();
  auto recorder = std::make_shared<Recorder>();
  // Tests holds four fixtures; only the first three are fetched here.
  imap().select(recorder, test::kTestsMailbox);
  imap().fetch(recorder, 1, 3, EmailMailboxController::kHeaderFilter);
  ASSERT_TRUE(test::waitFor([&] { return recorder->calls.size() == 2 || !recorder->errors.empty(); }));
  ASSERT_EQ(imap().messages().size(), 3u);
  // Opens a message screen for the given index and waits for its HTML. A failed wait is reported
  // with the index, but the screen is still returned.
  auto show = [&](size_t index) {
    auto screen = std::make_shared<EmailMessageController>();
    screen->setUid(imap().messages()[index]->uid());
    showAsRoot(screen);
    EXPECT_TRUE(test::waitFor([&] { return !screen->shownHtml().empty(); })) << index;
    return screen;
  };
  // An image without parameters: dovecot sends NIL for them.
  auto image = show(0);
  EXPECT_NE(image->shownHtml().find("See the picture."), std::string::npos);
  // The image with NIL parameters is still listed, identified by its content type.
  ASSERT_EQ(image->attachments().size(), 2u);
  EXPECT_EQ(image->attachments()[0]->contentType(), "image/png");
  EXPECT_EQ(image->attachments()[1]->parameter("name"), "song.mp3");

  // A charset the table does not name, in the subject and the text.
  EXPECT_EQ(imap().messages()[1]->subject(), "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E");
  auto japanese = show(1);
  EXPECT_NE(japanese->textContent()->find("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE"), std::string::npos)
      << *japanese->textContent();

  // A charset nothing here converts: the bytes with replacement characters
  // and a line that says so.
  auto mac = show(2);
  // A text is still produced for a charset that cannot be converted; the checks below look for its
  // bytes and the notice in the shown page.
  ASSERT_TRUE(mac->textContent());
  EXPECT_NE(mac->textContent()->find("ab\xEF\xBF\xBD\xEF\xBF\xBD" "cd"), std::string::npos) << *mac->textContent();
  EXPECT_NE(mac->shownHtml().find("x-mac-japanese, which cannot be read here"), std::string::npos);
}

TEST_F(MailScreens, RefreshSeesExpungedMessages) {
  REQUIRE_DOVECOT();
  // Saved before the screen opens, so it is the newest message in INBOX when the list is loaded.
  ASSERT_TRUE(peer->addMessage("to be expunged"));
  auto screen = std::make_shared<EmailMailboxController>();
  screen->setMailboxName("INBOX");
  showAsRoot(screen);
  ASSERT_TRUE(test::waitFor([&] { return !imap().messages().empty() && !screen->isLoading(); }));
  uint32_t gone = imap().messages().back()->uid();
  ASSERT_EQ(imap().messages().back()->subject(), "to be expunged");
  // Expunged after the list was loaded and before the update.
  ASSERT_TRUE(peer->doveadm("expunge -u alice mailbox INBOX uid " + std::to_string(gone)));
  // Here the update's own command must notice the expunge, without a message screen in between.
  screen->startUpdate();
  ASSERT_TRUE(test::waitFor([&] { return !screen->isLoading(); }));
  EXPECT_FALSE(imap().messageWithUid(gone));
  // The table's row count follows the client's list after the removal.
  EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), static_cast<int>(imap().messages().size()));
}

}  // namespace
}  // namespace quorlane
