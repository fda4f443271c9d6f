// The mail client against servers that misbehave, played by a scripted
// stand-in on loopback: replies nested past any sane depth, replies larger
// than a reply may be, silence after the login, a dropped connection, and
// the commands the mailbox screen sends.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ScriptedImapServer.h"
#include "core/util/Base64.h"
#include "core/settings/Settings.h"
#include "core/util/Utils.h"
#include "integration/support/WallClockWait.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "screens/cells/SettingsCell.h"
#include "screens/containers/CustomNavigationController.h"
#include "screens/printers/PrinterScreensFixture.h"
#include "sources/mail/EmailListController.h"
#include "sources/mail/EmailMailboxController.h"
#include "sources/mail/EmailMessageController.h"
#include "sources/mail/EmailSetupController.h"
#include "sources/mail/Imap.h"
#include "sources/mail/ImapResponseAssembler.h"
#include "support/MisbehavingPeer.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

// Records what the Imap session reports back: the name of each finished callback, each error text,
// and how many of those errors asked to be shown. answered() turns true at the first callback or
// error, which is what the tests poll with waitFor.
struct Recorder : ImapClient {
  void imap_SelectFinished() override { calls.push_back("select"); }
  void imap_UidFetchFinished() override { calls.push_back("uidfetch"); }
  void imap_Error(const std::string& text, bool show) override {
    errors.push_back(text);
    // The bool adds 0 or 1, so shown counts only the errors flagged for display.
    shown += show;
  }
  bool answered() const { return !calls.empty() || !errors.empty(); }
  std::vector<std::string> calls;
  std::vector<std::string> errors;
  int shown = 0;
};

// Routes alerts to a RecordingAlerts for the life of each test. The destructor puts back an empty
// display, so alerts raised after the test no longer reach this recorder.
class HostileImapServer : public ScreenFixture {
 protected:
  HostileImapServer() { Utils::setAlertDisplay(alerts); }
  ~HostileImapServer() override { Utils::setAlertDisplay({}); }
  std::shared_ptr<RecordingAlerts> alerts = std::make_shared<RecordingAlerts>();
};

// Points fresh Settings at the loopback port with fixed credentials. The Imap session is created
// only after the settings are in place, and each call replaces the previous session.
void useServer(Globals& g, uint16_t port) {
  g.settings = std::make_shared<Settings>();
  g.settings->setImapHost("127.0.0.1");
  g.settings->setImapPort(port);
  g.settings->setImapUsername("alice");
  g.settings->setImapPassword("secret");
  g.imap = Imap::create();
}

// Wraps `inner` in `depth` opening parentheses, then appends `close` depth times. For example,
// nested(2, A, " \"mixed\")") gives ((A "mixed") "mixed"), a multipart structure two levels deep.
std::string nested(size_t depth, const std::string& inner, const std::string& close) {
  std::string out(depth, '(');
  out += inner;
  for (size_t i = 0; i < depth; ++i) out += close;
  return out;
}

// A server that offers no encryption gets the login in clear, as security
// "None" says; one whose greeting does not list what it offers is asked.
TEST_F(HostileImapServer, NoSecurityLogsInInClearWhereNoStartTlsIsOffered) {
  // Runs once with a greeting that lists capabilities and once with a bare "* OK ready", which
  // leaves the client to ask.
  for (bool greetingNamesCapabilities : {true, false}) {
    SCOPED_TRACE(greetingNamesCapabilities ? "capabilities in the greeting" : "CAPABILITY asked");
    test::ScriptedImapServer server(
        [](const std::string& tag, const std::string& command) {
          // CAPABILITY is answered with AUTH=PLAIN and no STARTTLS. Every other command gets a
          // plain OK. LOGIN never reaches this handler, because the server accepts it by itself.
          return (command == "CAPABILITY" ? "* CAPABILITY IMAP4rev1 AUTH=PLAIN\r\n" : "") + tag + " OK done\r\n";
        },
        greetingNamesCapabilities ? test::ScriptedImapServer::kGreeting : "* OK ready\r\n");
    useServer(globals.get(), server.port());
    auto client = std::make_shared<Recorder>();
    globals.get().imap->uidFetch(client, 7, "BODY");
    ASSERT_TRUE(test::waitFor([&] { return client->answered(); }));
    EXPECT_EQ(client->calls, std::vector<std::string>{"uidfetch"});
    // commands() has the tags stripped, so the login is matched in clear with its quoted
    // credentials, followed by the fetch that uidFetch(…, "BODY") produces.
    std::vector<std::string> expected{"LOGIN \"alice\" \"secret\"", "UID FETCH 7 (UID BODY)"};
    // CAPABILITY is sent first only when the greeting did not name the capabilities.
    if (!greetingNamesCapabilities) expected.insert(expected.begin(), "CAPABILITY");
    EXPECT_EQ(server.commands(), expected);
  }
}

TEST_F(HostileImapServer, DeeplyNestedRepliesEndTheCommandWithAnError) {
  // The depth is 100000 levels, for both the bare-parenthesis case and the body-structure case.
  const size_t depth = 100000;
  struct Case {
    const char* name;
    std::string body;
  } cases[] = {
      {"parentheses", nested(depth, "", ")")},
      {"body structure", nested(depth, R"(("text" "plain" NIL NIL NIL "7bit" 1))", R"( "mixed")")},
  };
  for (const auto& c : cases) {
    // Every command after the greeting gets the same deeply nested FETCH, followed by a tagged OK.
    test::ScriptedImapServer server([&](const std::string& tag, const std::string&) {
      return "* 1 FETCH (UID 7 BODY " + c.body + ")\r\n" + tag + " OK done\r\n";
    });
    useServer(globals.get(), server.port());
    auto client = std::make_shared<Recorder>();
    globals.get().imap->uidFetch(client, 7, "BODY");
    ASSERT_TRUE(test::waitFor([&] { return client->answered(); })) << c.name;
    EXPECT_EQ(client->errors, std::vector<std::string>{Imap::kTooDeepText}) << c.name;
    // The reply is dropped whole; the session goes on.
    globals.get().imap->uidFetch(client, 7, "BODY");
    // A total of two answers proves that the second fetch was answered at all, which means the
    // session survived the first error.
    ASSERT_TRUE(test::waitFor([&] { return client->calls.size() + client->errors.size() == 2; })) << c.name;
  }
}

TEST_F(HostileImapServer, LargeLiteralsGoToAPrivateFileAndAReplyHasACap) {
  test::TempDir temp("mail-temp");
  // The spill files must land in this temp folder; the check on parent_path below relies on this.
  test::ScopedEnv tempFolder("QUORLANE_TEMP", temp.path().string());
  test::ScopedEnv documents("QUORLANE_DOCUMENTS", (temp.path() / "Documents").string());
  // 3 MB of attachment, above what a reply keeps in memory.
  std::string content(3u << 20, '\0');
  // The bytes cycle through 0..250 rather than staying uniform, so a shifted or truncated decode
  // cannot compare equal.
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 % 251);
  std::string encoded = *Base64::encodeBase64WithData(reinterpret_cast<const uint8_t*>(content.data()), content.size());
  std::string wrapped;
  // The base64 text is split into 76-character lines ending in CRLF. The literal sizes sent below
  // count these wrapped bytes.
  for (size_t at = 0; at < encoded.size(); at += 76) wrapped += encoded.substr(at, 76) + "\r\n";
  // Once set, every command is answered with the oversized literal below.
  bool huge = false;
  test::ScriptedImapServer server([&](const std::string& tag, const std::string& command) -> std::string {
    // The reply announces a 3,000,000,000-byte literal, sends none of it, and sends no tagged end.
    // The command can only end through the client's own size check.
    if (huge) return "* 1 FETCH (UID 7 BODY[2] {3000000000}\r\n";
    if (command.find("[2]") != std::string::npos) {
      return "* 1 FETCH (UID 7 BODY[2] {" + std::to_string(wrapped.size()) + "}\r\n" + wrapped + ")\r\n" + tag +
             " OK done\r\n";
    }
    // The structure has part 1 as a 2-byte text/plain and part 2 as a base64 application/pdf named
    // big.pdf, whose size is the wrapped length.
    return "* 1 FETCH (UID 7 BODY ((\"text\" \"plain\" NIL NIL NIL \"7bit\" 2 1)(\"application\" \"pdf\" "
           "(\"name\" \"big.pdf\") NIL NIL \"base64\" " +
           std::to_string(wrapped.size()) + ") \"mixed\"))\r\n" + tag + " OK done\r\n";
  });
  useServer(globals.get(), server.port());
  auto imap = globals.get().imap;
  auto client = std::make_shared<Recorder>();
  imap->uidFetch(client, 7, "BODY");
  ASSERT_TRUE(test::waitFor([&] { return client->answered(); }));
  // The "[2]" in this command selects the literal branch of the handler above.
  imap->uidFetch(client, 7, "BODY.PEEK[2]");
  ASSERT_TRUE(test::waitFor([&] { return client->calls.size() == 2 || !client->errors.empty(); }));
  // The ASSERT stops the test before errors[0] would be read from an empty vector.
  ASSERT_TRUE(client->errors.empty()) << client->errors[0];
  auto part = imap->messageWithUid(7)->findAttachments().at(0);
  ASSERT_TRUE(part->dataFile());
  // The decoded part lives only in a file; no in-memory copy is kept.
  EXPECT_FALSE(part->data());
  auto file = part->dataFile()->path();
  EXPECT_EQ(file.parent_path(), temp.path());
  // Masking with perms::all compares only the permission bits, which must be exactly owner read
  // and owner write.
  EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::ifstream in(file, std::ios::binary);
  std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // EXPECT_TRUE over the comparison keeps a failure from printing both 3 MB strings.
  EXPECT_TRUE(saved == content);
  // Only the decoded part remains; the reply's own file is gone.
  size_t files = 0;
  // Only regular files are counted, and exactly one must remain.
  for (auto& entry : std::filesystem::directory_iterator(temp.path())) files += entry.is_regular_file();
  EXPECT_EQ(files, 1u);

  huge = true;
  imap->uidFetch(client, 7, "BODY.PEEK[2]");
  ASSERT_TRUE(test::waitFor([&] { return !client->errors.empty(); }));
  EXPECT_EQ(client->errors, std::vector<std::string>{"The server's reply is too large"});
}

// The message copies the headers, the structure and the parts' content it
// reads: a FETCH whose copies, beside the reply, would take more than twice
// the bound ends its command and leaves no message; at half the bound every
// value is kept.
TEST_F(HostileImapServer, AReplyWhoseCopiesWouldPassTwiceTheBoundEndsItsCommand) {
  // The bound is the default maxInMemory of the assembler's Limits.
  constexpr size_t kBound = ImapResponseAssembler::Limits{}.maxInMemory;
  // Appends "pN" parameters, each carrying 1024 'v's, until the reply reaches `bytes`. One pair
  // takes 1031 bytes plus the digits of N (1033 for p12), which stays under the 1100 used in the
  // count check below.
  auto parameters = [](size_t bytes) {
    const std::string value(1024, 'v');
    std::string reply = "* 1 FETCH (UID 7 BODY (\"text\" \"plain\" (";
    for (size_t i = 0; reply.size() < bytes; ++i) reply += "\"p" + std::to_string(i) + "\" \"" + value + "\" ";
    return reply + ") NIL NIL \"7bit\" 10))\r\n";
  };
  // A single quoted header value of `bytes` 's' characters.
  auto header = [](size_t bytes) {
    return "* 1 FETCH (UID 7 RFC822.HEADER \"Subject: " + std::string(bytes, 's') + "\")\r\n";
  };
  struct Case {
    const char* name;
    std::string reply;
    bool taken;
  } cases[] = {
      {"parameters at the bound", parameters(kBound - 4096), false},
      {"a header at the bound", header(kBound - 4096), false},
      {"parameters at half the bound", parameters(kBound / 2), true},
  };
  // One server serves every case. The handler reads `current` when a command arrives, so it must
  // be set before each uidFetch.
  const Case* current = nullptr;
  test::ScriptedImapServer server(
      [&](const std::string& tag, const std::string&) { return current->reply + tag + " OK done\r\n"; });
  useServer(globals.get(), server.port());
  auto imap = globals.get().imap;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    current = &c;
    auto client = std::make_shared<Recorder>();
    imap->uidFetch(client, 7, "BODY");
    ASSERT_TRUE(test::waitFor([&] { return client->answered(); }));
    if (!c.taken) {
      EXPECT_EQ(client->errors, std::vector<std::string>{Imap::kTooLargeText});
      // A rejected reply must leave no partial message behind under uid 7.
      EXPECT_FALSE(imap->messageWithUid(7));
      continue;
    }
    ASSERT_TRUE(client->errors.empty()) << client->errors[0];
    auto message = imap->messageWithUid(7);
    ASSERT_TRUE(message && message->bodyStructure());
    EXPECT_EQ(message->bodyStructure()->parameter("p0"), std::string(1024, 'v'));
    // At half the bound, at least (kBound/2)/1100 parameters must have been kept, since each pair
    // is shorter than 1100 bytes.
    EXPECT_GT(message->bodyStructure()->parameters().size(), (kBound / 2) / 1100);
  }
}

TEST_F(HostileImapServer, VerifyEndsWhenTheServerFallsSilentAfterLogin) {
  auto& g = globals.get();
  // The clock is virtual, so advanceClock below moves time without waiting.
  ScopedVirtualClock clock;
  // Because every reply is empty, nothing is sent back. LOGIN is still accepted by the server
  // itself, so verification gets as far as LIST and then hears nothing.
  test::ScriptedImapServer server([](const std::string&, const std::string&) { return std::string(); });
  g.settings = std::make_shared<Settings>();
  g.settings->setDisplayedEmailHint(true);
  g.imap = Imap::create();
  auto setup = std::make_shared<EmailSetupController>();
  showAsRoot(setup);
  setup->cellEmail()->textField()->setText("alice@example.org");
  setup->cellPassword()->textField()->setText("secret");
  setup->showAdvancedOptions();
  setup->cellHost()->textField()->setText("127.0.0.1");
  setup->cellPort()->textField()->setText(std::to_string(server.port()));
  setup->verify();
  // The timeout is measured from this point, once LIST has arrived.
  ASSERT_TRUE(test::waitFor([&] { return server.count("LIST") == 1; }));
  // One second short of kCommandTimeout, verification must still be running. Two more seconds
  // carry it past the timeout.
  RunLoop::main().advanceClock(Imap::kCommandTimeout - std::chrono::seconds(1));
  EXPECT_TRUE(setup->verifying());
  RunLoop::main().advanceClock(std::chrono::seconds(2));
  EXPECT_FALSE(setup->verifying());
  // Exactly one alert is raised, and it carries the timeout text.
  ASSERT_EQ(alerts->messages.size(), 1u);
  EXPECT_NE(alerts->messages[0].find(Imap::kCommandTimeoutText), std::string::npos) << alerts->messages[0];
}

// A server that never greets, and one that greets and then drips its reply a
// byte at a time: the first ends at the connection's time-out, the second at
// the command's, the dribble buying it no extra time.
TEST_F(HostileImapServer, ACommandEndsInTimeAgainstASilentOrADrippingServer) {
  using Mode = test::MisbehavingPeer::Mode;
  struct Case {
    Mode mode;
    std::chrono::seconds limit;
    std::string error;
  } cases[] = {
      {Mode::Silent, std::chrono::ceil<std::chrono::seconds>(Imap::kConnectTimeout), "Connection timeout"},
      {Mode::Drip, Imap::kCommandTimeout, Imap::kCommandTimeoutText},
  };
  ScopedVirtualClock clock;
  for (const auto& c : cases) {
    SCOPED_TRACE(test::MisbehavingPeer::name(c.mode));
    test::MisbehavingPeer peer(c.mode, "* OK [CAPABILITY IMAP4rev1] ready\r\n", std::chrono::milliseconds(5));
    useServer(globals.get(), peer.port());
    auto client = std::make_shared<Recorder>();
    globals.get().imap->uidFetch(client, 7, "BODY");
    ASSERT_TRUE(test::waitFor([&] { return peer.connections() == 1; }));
    if (c.mode == Mode::Drip) {
      // The greeting is in and the command went out; its time runs from here.
      ASSERT_TRUE(test::waitFor([&] { return peer.bytesSent() > 40; }));
    }
    // The clock stops just short of the limit, so no error may have arrived yet.
    test::passTimeWithPeer(c.limit - std::chrono::seconds(1));
    EXPECT_TRUE(client->errors.empty());
    test::passTimeWithPeer(std::chrono::seconds(2));
    ASSERT_TRUE(test::waitFor([&] { return !client->errors.empty(); }));
    EXPECT_EQ(client->errors, std::vector<std::string>{c.error});
    if (c.mode == Mode::Drip) {
      // More than 60 bytes shows that the peer kept sending during the wait, yet the timeout still
      // fired.
      EXPECT_GT(peer.bytesSent(), 60u) << "the reply went on dripping";
    }
  }
}

// A mailbox of 50 messages whose uids equal their sequence numbers.
std::string mailboxReply(const std::string& tag, const std::string& command) {
  if (command.starts_with("LIST")) return "* LIST () \"/\" \"INBOX\"\r\n" + tag + " OK done\r\n";
  if (command.starts_with("SELECT")) return "* 50 EXISTS\r\n* OK [UIDVALIDITY 3] ok\r\n" + tag + " OK done\r\n";
  if (command.starts_with("FETCH ")) {
    unsigned first = 0, last = 0;
    // Only a numeric first:last range is understood; anything else gets BAD.
    if (std::sscanf(command.c_str(), "FETCH %u:%u", &first, &last) != 2) return tag + " BAD set\r\n";
    std::string out;
    // Every number in the range gets a message with the subject m<n>, with no check against 50.
    for (unsigned n = first; n <= last; ++n) {
      std::string header = "Subject: m" + std::to_string(n) + "\r\n\r\n";
      out += "* " + std::to_string(n) + " FETCH (UID " + std::to_string(n) + " BODY[HEADER.FIELDS (DATE FROM SUBJECT)] {" +
             std::to_string(header.size()) + "}\r\n" + header + ")\r\n";
    }
    return out + tag + " OK done\r\n";
  }
  return tag + " OK done\r\n";
}

TEST_F(HostileImapServer, MailboxScreenSendsEachCommandOnceAndRefreshesWithNoop) {
  test::ScriptedImapServer server(mailboxReply);
  useServer(globals.get(), server.port());
  auto mailbox = std::make_shared<EmailMailboxController>();
  mailbox->setMailboxName("INBOX");
  // As the list opens a mailbox: first asked to open, then shown.
  mailbox->openMailbox();
  showAsRoot(mailbox);
  auto& imap = *globals.get().imap;
  // 21 messages is 50 − 29, the range above the 9:29 that the next page asks for.
  ASSERT_TRUE(test::waitFor([&] { return imap.messages().size() == 21 && !mailbox->isLoading(); }));
  EXPECT_EQ(server.count("SELECT"), 1u);
  EXPECT_EQ(server.count("FETCH"), 1u);

  mailbox->startLoadMore();
  // The second page adds another 21 messages (numbers 9 through 29), which makes 42 in total.
  ASSERT_TRUE(test::waitFor([&] { return imap.messages().size() == 42 && !mailbox->isLoading(); }));
  auto commands = server.commands();
  EXPECT_EQ(commands.back(), "FETCH 9:29 (UID BODY.PEEK[HEADER.FIELDS (DATE FROM SUBJECT)])");

  // A refresh must use NOOP only, never a re-EXAMINE.
  mailbox->startUpdate();
  ASSERT_TRUE(test::waitFor([&] { return server.count("NOOP") == 1 && !mailbox->isLoading(); }));
  EXPECT_EQ(server.count("EXAMINE"), 0u);
}

// Two screens opening one mailbox at once: the second SELECT joins the one
// under way, and both hear how it ended, a refusal as well as an OK; the
// second, which asked last, alone shows a refusal.
TEST_F(HostileImapServer, ASelectOfTheMailboxUnderWayIsJoinedAndBothHearItsEnd) {
  for (std::string status : {"OK", "NO"}) {
    SCOPED_TRACE(status);
    test::ScriptedImapServer server([&](const std::string& tag, const std::string& command) {
      if (!command.starts_with("SELECT")) return mailboxReply(tag, command);
      // The SELECT ends with the status under test: OK, or NO as a refusal.
      return "* 50 EXISTS\r\n" + tag + " " + status + " done\r\n";
    });
    useServer(globals.get(), server.port());
    auto& imap = *globals.get().imap;
    auto first = std::make_shared<Recorder>();
    auto second = std::make_shared<Recorder>();
    imap.select(first, "INBOX");
    // The second select is issued while the first is still unanswered, so it can join the first.
    imap.select(second, "INBOX");
    ASSERT_TRUE(test::waitFor([&] { return first->answered() && second->answered(); }));
    EXPECT_EQ(first->calls, status == "OK" ? std::vector<std::string>{"select"} : std::vector<std::string>{});
    EXPECT_EQ(second->calls, first->calls);
    EXPECT_EQ(second->errors, first->errors);
    EXPECT_EQ(first->shown, 0);
    // Only the later asker is told to show a refusal; the first hears it silently.
    EXPECT_EQ(second->shown, status == "OK" ? 0 : 1);
    EXPECT_EQ(server.count("SELECT"), 1u);
  }
}

// A server may list a mailbox whose name is megabytes long: its row and,
// once it is tapped, the title show the start of it, decoded, and the
// mailbox is selected by the whole name.
TEST_F(HostileImapServer, AMailboxNameOfMegabytesShowsItsStartAndOpensByTheWholeName) {
  // "&APw-" is modified UTF-7 for ü, which is why the shown text must start with "Entwürfe". The
  // name is followed by 1 MiB of 'n'.
  const std::string name = "Entw&APw-rfe " + std::string(size_t{1} << 20, 'n');
  test::ScriptedImapServer server([&](const std::string& tag, const std::string& command) {
    if (!command.starts_with("LIST")) return mailboxReply(tag, command);
    // INBOX comes first, so the long name is row 1.
    return "* LIST () \"/\" \"INBOX\"\r\n* LIST () \"/\" \"" + name + "\"\r\n" + tag + " OK done\r\n";
  });
  useServer(globals.get(), server.port());
  auto list = std::make_shared<EmailListController>();
  auto navigation = std::make_shared<CustomNavigationController>(list);
  showAsRoot(navigation);
  auto& table = *list->tableView();
  ASSERT_TRUE(test::waitFor([&] { return table.numberOfRowsInSection(0) == 2; }));
  driver.render();
  auto expectStart = [&](const std::string& text) {
    // The shown text must start with the decoded name, end with an ellipsis, and be less than a
    // hundredth of the raw name in size.
    EXPECT_TRUE(text.starts_with("Entwürfe nnnn") && text.ends_with("…") && text.size() < name.size() / 100)
        << text.substr(0, 40) << " (" << text.size() << " bytes)";
  };
  expectStart(table.cellForRowAtIndexPath({0, 1})->textLabel()->text());

  ASSERT_TRUE(driver.tap(table, {0, 1}));
  // A FETCH means the SELECT has gone through, which lets the title render.
  ASSERT_TRUE(test::waitFor([&] { return server.count("FETCH") == 1; }));
  driver.advance(1);
  driver.render();
  // The SELECT must carry the full megabyte name, quoted.
  EXPECT_EQ(server.count("SELECT \"" + name + "\""), 1u);
  expectStart(navigation->titleLabel()->text());
}

// A tapped attachment whose download the server refuses, or whose
// connection drops, is a failure the user is told of, once.
TEST_F(HostileImapServer, AnAttachmentThatCannotBeFetchedTellsTheUserOnce) {
  const struct {
    std::string reply;
    std::string said;
  } cases[] = {
      {" NO [UNAVAILABLE] The part is gone\r\n", "[UNAVAILABLE] The part is gone"},
      {test::ScriptedImapServer::kHangUp, "Connection closed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    alerts->messages.clear();
    test::ScriptedImapServer server([&](const std::string& tag, const std::string& command) -> std::string {
      if (command.ends_with("(UID BODY)")) {
        return "* 1 FETCH (UID 7 BODY ((\"text\" \"plain\" NIL NIL NIL \"7bit\" 2 1)(\"application\" \"pdf\" "
               "(\"name\" \"a.pdf\") NIL NIL \"base64\" 100) \"mixed\"))\r\n" + tag + " OK done\r\n";
      }
      // Part 1 is the 2-byte text "hi", so the message screen can show its text.
      if (command.find("[1]") != std::string::npos) return "* 1 FETCH (UID 7 BODY[1] {2}\r\nhi)\r\n" + tag + " OK done\r\n";
      // A refusal is sent under the command's tag. A hang-up is sent as is, which makes the server
      // close the connection.
      if (command.find("[2]") != std::string::npos) return c.reply == test::ScriptedImapServer::kHangUp ? c.reply : tag + c.reply;
      return tag + " OK done\r\n";
    });
    useServer(globals.get(), server.port());
    auto screen = std::make_shared<EmailMessageController>();
    screen->setUid(7);
    showAsRoot(screen);
    // The attachment is tapped only after the structure and the text have both arrived.
    ASSERT_TRUE(test::waitFor([&] { return screen->attachments().size() == 1 && !screen->shownHtml().empty(); }));
    screen->handleAttachment(0);
    ASSERT_TRUE(test::waitFor([&] { return !alerts->messages.empty(); }));
    // The condition is never met, so this waits a full second for any second alert to show up.
    test::waitFor([] { return false; }, std::chrono::seconds(1));
    EXPECT_EQ(alerts->messages, std::vector<std::string>{c.said});
    // The attachment is fetched exactly once; the failure sets off no retry.
    EXPECT_EQ(server.count("UID FETCH 7 (UID BODY.PEEK[2])"), 1u);
  }
}

// Every command, starting with the client's first, is answered by closing the connection.
TEST_F(HostileImapServer, DroppedConnectionShowsOneAlert) {
  test::ScriptedImapServer server([](const std::string&, const std::string&) {
    return std::string(test::ScriptedImapServer::kHangUp);
  });
  useServer(globals.get(), server.port());
  auto mailbox = std::make_shared<EmailMailboxController>();
  mailbox->setMailboxName("INBOX");
  mailbox->openMailbox();
  showAsRoot(mailbox);
  ASSERT_TRUE(test::waitFor([&] { return !alerts->messages.empty(); }));
  // This waits one second so that a duplicate alert would have time to arrive.
  test::waitFor([] { return false; }, std::chrono::seconds(1));
  EXPECT_EQ(alerts->messages, std::vector<std::string>{"Connection closed"});
}

}  // namespace
}  // namespace quorlane
