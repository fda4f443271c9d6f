// One account, one session, from the first screen against a stand-in server
// that holds an answer until the client has done what the user did next: a
// log-out while the log-in is unanswered, a return while the log-out is
// unanswered, another mailbox while the first one's list is on its way, and
// the program ending while Verify waits. What the server received, on which
// connection, what the screen lists and what the settings hold are checked.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "MailAppRun.h"
#include "MailAppScript.h"
#include "integration/imapreplies/ScriptedImapServer.h"

namespace quorlane {
namespace {

using Received = test::ScriptedImapServer::Received;

struct Message {
  std::string subject;
  std::string type;  // "plain", "html", "photo" (one part, a picture) or "lost" (never fetched)
  std::string text;
};

// Uids count from 1 in each mailbox, so that a uid looked up in the wrong
// mailbox finds another mail.
const std::map<std::string, std::vector<Message>> kMailboxes = {
    {"Tests", {{"A plain note", "plain", "Plain words.\r\n"}, {"Another note", "plain", "More words.\r\n"}}},
    // A page's title is what a script sees of a shown mail.
    {"Archive", {{"Archived note", "html", "<html><head><title>Archived words</title></head><body>Hi</body></html>"}}},
    {"Empty", {}},
    {"Odd", {{"A photo", "photo", "not really a picture"}, {"Lost note", "lost", ""}}},
};

// The account's mailboxes above; `hold` runs before any command other than
// LOGIN is answered and may wait for what the client sends next.
class SessionServer {
 public:
  std::function<void(const std::string& command)> hold = [](const std::string&) {};

  test::ScriptedImapServer& server() { return server_; }
  uint16_t port() const { return server_.port(); }
  std::vector<Received> received() const { return server_.received(); }
  // Whether a command starting with `prefix` came.
  static bool came(const std::vector<Received>& received, const std::string& prefix) {
    return std::any_of(received.begin(), received.end(),
                       [&](const Received& one) { return one.command.starts_with(prefix); });
  }
  // The commands of one connection.
  std::vector<std::string> commandsOf(int connection) const {
    std::vector<std::string> out;
    for (const auto& one : received()) {
      if (one.connection == connection) out.push_back(one.command);
    }
    return out;
  }
  // The connection the first command starting with `prefix` came on; 0 when none did.
  int connectionOf(const std::string& prefix, size_t nth = 0) const {
    for (const auto& one : received()) {
      if (one.command.starts_with(prefix) && nth-- == 0) return one.connection;
    }
    return 0;
  }

 private:
  std::string answer(const std::string& tag, const std::string& command) {
    hold(command);
    const int connection = test::ScriptedImapServer::connection();
    const std::string ok = tag + " OK done\r\n";
    if (command.starts_with("LIST")) {
      std::string out;
      for (const char* name : {"Tests", "Archive", "Empty", "Odd"}) out += "* LIST () \"/\" \"" + std::string(name) + "\"\r\n";
      // A folder that only holds others.
      return out + "* LIST (\\Noselect \\HasChildren) \"/\" \"[Mail]\"\r\n" + ok;
    }
    if (command.starts_with("LOGOUT")) return "* BYE bye\r\n" + ok;
    if (command.starts_with("SELECT")) {
      const size_t open = command.find('"');
      const std::string name = command.substr(open + 1, command.rfind('"') - open - 1);
      auto found = kMailboxes.find(name);
      if (found == kMailboxes.end()) return tag + " NO no such mailbox\r\n";
      std::lock_guard lock(mutex_);
      selected_[connection] = name;
      // Without UIDVALIDITY, which a server may leave out: nothing but the
      // order of the answers tells one mailbox's mail from another's.
      return "* " + std::to_string(found->second.size()) + " EXISTS\r\n* 0 RECENT\r\n" + ok;
    }
    std::vector<Message> messages;
    {
      std::lock_guard lock(mutex_);
      auto selected = selected_.find(connection);
      if (selected == selected_.end()) return tag + " BAD no mailbox selected\r\n";
      messages = kMailboxes.at(selected->second);
    }
    unsigned first = 0, last = 0, uid = 0;
    if (std::sscanf(command.c_str(), "FETCH %u:%u", &first, &last) == 2 ||
        (std::sscanf(command.c_str(), "FETCH %u", &first) == 1 && (last = first))) {
      std::string out;
      for (unsigned n = first; n <= last && n <= messages.size(); ++n) {
        const std::string header = "From: Sender <sender@example.org>\r\nSubject: " + messages[n - 1].subject + "\r\n\r\n";
        out += line(n, "BODY[HEADER.FIELDS (DATE FROM SUBJECT)] {" + std::to_string(header.size()) + "}\r\n" + header);
      }
      return out + ok;
    }
    if (std::sscanf(command.c_str(), "UID FETCH %u", &uid) == 1 && uid >= 1 && uid <= messages.size()) {
      const Message& message = messages[uid - 1];
      if (message.type == "lost") return tag + " NO Message unavailable\r\n";
      if (command.find("BODY.PEEK[1]") != std::string::npos) {
        hold(command);
        return line(uid, "BODY[1] {" + std::to_string(message.text.size()) + "}\r\n" + message.text) + ok;
      }
      if (command.ends_with("(UID BODY)")) {
        if (message.type == "photo") {
          return line(uid, "BODY (\"image\" \"jpeg\" (\"name\" \"photo.jpg\") NIL NIL \"7bit\" " +
                               std::to_string(message.text.size()) + ")") + ok;
        }
        return line(uid, "BODY (\"text\" \"" + message.type + "\" (\"charset\" \"utf-8\") NIL NIL \"7bit\" " +
                             std::to_string(message.text.size()) + " 1)") + ok;
      }
      return line(uid, "FLAGS ()") + ok;
    }
    return ok;
  }
  static std::string line(unsigned n, const std::string& items) {
    return "* " + std::to_string(n) + " FETCH (UID " + std::to_string(n) + " " + items + ")\r\n";
  }

  std::mutex mutex_;
  std::map<int, std::string> selected_;
  test::ScriptedImapServer server_{[this](const std::string& tag, const std::string& command) {
    return answer(tag, command);
  }};
};

// The advanced form filled with another account, then Verify.
std::string typedAccount(const std::string& user, const std::string& password, uint16_t port) {
  return "tap \"Show advanced settings\"\nwait 1\n" + test::typeInto("user", user) +
         test::typeInto("password", password, false) + test::typeInto("imap.example.com", "localhost") +
         test::typeInto("143", std::to_string(port)) + "tap \"Verify\"\n";
}

// The frame, in the window, of the first view a `dump` in the log shows
// with `text`: x, y, width, height; none when none does.
std::optional<std::array<double, 4>> dumpedFrame(const std::string& log, const std::string& text) {
  const size_t at = log.find(") \"" + text + "\"");
  if (at == std::string::npos) return std::nullopt;
  const size_t open = log.rfind('(', at);
  std::array<double, 4> frame{};
  if (std::sscanf(log.c_str() + open, "(%lf, %lf, %lf, %lf)", &frame[0], &frame[1], &frame[2], &frame[3]) != 4) {
    return std::nullopt;
  }
  return frame;
}

// The mailboxes show as the set-up form slides away: Back waits until the
// list has come to rest, as a user's would.
constexpr const char* kLeaveAndComeBack = "wait 1\ntap \"titlebar_back_button\"\nwait 1\ntap \"E-mail\"\n";

// The user logs out while the server still answers the log-in, and types
// another account with a wrong password: the server gets that account's
// LOGIN on a connection of its own and refuses it; the old session's late
// OK shows nothing of its account, and nothing is stored.
TEST(MailSession, ALogOutWhileTheLogInIsUnansweredEndsThatSession) {
  SessionServer server;
  std::atomic<int> aliceLogins = 0;
  server.server().answerLoginWith([&](const std::string& tag, const std::string& command) -> std::string {
    if (command.find("intruder") != std::string::npos) return tag + " NO Authentication failed.\r\n";
    // The log-in of the second visit is answered once the next account is tried.
    if (++aliceLogins == 2) {
      server.server().waitUntil([](const std::vector<Received>& received) {
        return SessionServer::came(received, "LOGIN \"intruder\"");
      });
    }
    return tag + " OK logged in\r\n";
  });
  auto result = test::runMailApp(test::mailSetupScript(server.port(), false, false) + kLeaveAndComeBack +
                                     "await \"alice@localhost\" 10\n"
                                     "tap \"alice@localhost\"\nanswer \"OK\"\nwait 1\n" +
                                     typedAccount("intruder", "wrong", server.port()) +
                                     "await \"Authentication failed.\" 30\nanswer \"OK\"\nwait 2\n"
                                     "expect-no \"Tests\"\nexpect-no \"intruder@localhost\"\n"
                                     "expect-no \"alice@localhost\"\n",
                                 false);
  EXPECT_EQ(result.status, 0) << result.output;
  const int intruder = server.connectionOf("LOGIN \"intruder\"");
  ASSERT_NE(intruder, 0);
  // The second visit's session (when its log-in went out before the user
  // logged out) asked nothing after its log-in: it had ended. The new
  // account never went over it.
  for (int later = server.connectionOf("LOGIN \"alice\"") + 1; later < intruder; ++later) {
    for (const auto& command : server.commandsOf(later)) EXPECT_TRUE(command.starts_with("LOGIN")) << command;
  }
  EXPECT_EQ(server.commandsOf(intruder).size(), 1u);
  EXPECT_EQ(result.storedUser, std::nullopt);
  EXPECT_EQ(result.storedHost, std::nullopt);
}

// Leaving E-mail and coming back while the server has not answered the
// log-out: the return opens a new connection, and the mailboxes show.
TEST(MailSession, AReturnWhileTheLogOutIsUnansweredOpensANewSession) {
  SessionServer server;
  server.hold = [&](const std::string& command) {
    if (!command.starts_with("LOGOUT")) return;
    server.server().waitUntil([](const std::vector<Received>& received) {
      return std::count_if(received.begin(), received.end(),
                           [](const Received& one) { return one.command.starts_with("LOGIN"); }) >= 2;
    });
  };
  auto result = test::runMailApp(test::mailSetupScript(server.port(), false, false) + kLeaveAndComeBack +
                                     "await \"Tests\" 30\n",
                                 false);
  EXPECT_EQ(result.status, 0) << result.output;
  const int loggedOut = server.connectionOf("LOGOUT");
  ASSERT_NE(loggedOut, 0);
  EXPECT_NE(server.connectionOf("LIST", 1), loggedOut);
  EXPECT_EQ(result.logged("Connection closed"), 0u);
}

// Back while one mailbox's list is on its way, then another mailbox: the
// second lists its own mail only, and its row opens the mail it shows. On
// the phone and on the tablet.
TEST(MailSession, AMailboxListsOnlyItsOwnMailWhenTheOneBeforeIsStillLoading) {
  for (const bool tablet : {false, true}) {
    SCOPED_TRACE(tablet ? "tablet" : "phone");
    SessionServer server;
    server.hold = [&](const std::string& command) {
      if (!command.starts_with("FETCH") || SessionServer::came(server.received(), "SELECT \"Archive\"")) return;
      server.server().waitUntil([](const std::vector<Received>& received) {
        return SessionServer::came(received, "SELECT \"Archive\"");
      });
    };
    // The tablet opens the first mailbox by itself; its list is on its way
    // while the screen says it is updating.
    const std::string open = tablet ? "await \"Updating...\" 30\ntap \"Archive\"\n"
                                    : "tap \"Tests\"\nawait \"Updating...\" 30\ntap \"titlebar_back_button\"\n"
                                      "tap \"Archive\"\n";
    auto result = test::runMailApp(test::mailSetupScript(server.port(), tablet, false) + open +
                                       "await \"Archived note\" 30\nwait 1\n"
                                       "expect-no \"A plain note\"\nexpect-no \"Another note\"\n"
                                       "tap \"Archived note\"\nawait \"Archived words\" 30\n",
                                   tablet);
    EXPECT_EQ(result.status, 0) << result.output;
  }
}

// A minimize and a restore while a mailbox is shown: its rows still open
// their mail, on a new session that selects the mailbox again.
TEST(MailSession, AfterAMinimizeTheMailOnScreenStillOpens) {
  SessionServer server;
  auto result = test::runMailApp(test::mailSetupScript(server.port(), false, false) +
                                     "tap \"Archive\"\nawait \"Archived note\" 30\nwait 1\n"
                                     "minimize\nwait 1\nrestore\nwait 1\n"
                                     "tap \"Archived note\"\nawait \"Archived words\" 30\n",
                                 false);
  EXPECT_EQ(result.status, 0) << result.output;
  const int before = server.connectionOf("LOGOUT");
  ASSERT_NE(before, 0);
  std::vector<std::string> after;
  for (const auto& one : server.received()) {
    if (one.connection > before) after.push_back(one.command.substr(0, one.command.find(' ')));
  }
  // Logged in again, the mailbox selected again, then the mail fetched.
  ASSERT_GE(after.size(), 3u);
  EXPECT_EQ(after[0], "LOGIN");
  EXPECT_EQ(after[1], "SELECT");
  EXPECT_NE(std::find(after.begin() + 2, after.end(), "UID"), after.end());
}

// A mail that is one photo: Print tapped twice while the photo is on its
// way fetches it once. The server holds the photo until it is asked for
// again, which a second download would do.
TEST(MailSession, PrintTappedTwiceFetchesAPhotoOnce) {
  SessionServer server;
  server.hold = [&](const std::string& command) {
    if (!command.starts_with("UID FETCH 1 (UID BODY.PEEK[1])")) return;
    server.server().waitUntil([&](const std::vector<Received>& received) {
      return std::count_if(received.begin(), received.end(), [](const Received& one) {
               return one.command.starts_with("UID FETCH 1 (UID BODY.PEEK[1])");
             }) >= 2;
    });
  };
  auto result = test::runMailApp(test::mailSetupScript(server.port(), false, false) +
                                     "tap \"Odd\"\nawait \"A photo\" 30\ntap \"A photo\"\nawait \"Attachments\" 30\n"
                                     "tap \"Print\"\nwait 1\ntap \"Print\"\nwait 2\n",
                                 false);
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(server.server().count("UID FETCH 1 (UID BODY.PEEK[1])"), 1u);
}

// What cannot be opened says so: a folder that only holds others is not
// offered, an empty mailbox says it is empty, and Print on a mail that
// could not be fetched says why nothing prints. On the tablet the E-mail
// column names the account.
TEST(MailSession, WhatCannotBeOpenedSaysSo) {
  for (const bool tablet : {false, true}) {
    SCOPED_TRACE(tablet ? "tablet" : "phone");
    SessionServer server;
    const std::string back = tablet ? "" : "tap \"titlebar_back_button\"\nwait 1\n";
    auto result = test::runMailApp(test::mailSetupScript(server.port(), tablet, false) +
                                       "dump\nexpect-no \"[Mail]\"\n"
                                       "tap \"Empty\"\nawait \"No messages\" 30\n" + back +
                                       "tap \"Odd\"\nawait \"Lost note\" 30\ntap \"Lost note\"\n"
                                       "await \"Message unavailable\" 30\nanswer \"OK\"\ntap \"Print\"\n"
                                       "await \"This message could not be loaded. Go back and open it again.\" 10\n"
                                       "answer \"OK\"\n",
                                   tablet);
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(server.server().count("SELECT \"[Mail]\""), 0u);
    // The account's name lies within the list's column.
    auto account = dumpedFrame(result.output, "alice@localhost");
    auto column = dumpedFrame(result.output, "Mailboxes");
    ASSERT_TRUE(account && column);
    EXPECT_LE((*account)[0] + (*account)[2], (*column)[0] + (*column)[2] + 1);
  }
}

// The program ends while Verify waits for the server: nothing of the
// account is stored, so the next start does not show it as set up.
TEST(MailSession, AnAccountIsStoredOnlyOnceTheServerAcceptedIt) {
  SessionServer server;
  // The log-in is never answered while the program runs.
  server.server().answerLoginWith([&](const std::string& tag, const std::string&) {
    server.server().waitUntil([](const std::vector<Received>&) { return false; });
    return tag + " OK logged in\r\n";
  });
  std::string setup = test::mailSetupScript(server.port(), false, false);
  setup.erase(setup.rfind("await "));
  auto result = test::runMailApp(setup + "wait 1\n", false);
  EXPECT_EQ(result.status, 0) << result.output;
  // The log-in may not even have reached the server: nothing was answered.
  EXPECT_LE(server.server().count("LOGIN"), 1u);
  EXPECT_EQ(result.storedUser, std::nullopt);
  EXPECT_EQ(result.storedHost, std::nullopt);
}

}  // namespace
}  // namespace quorlane
