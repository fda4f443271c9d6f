// The mail source from the first screen against a stand-in server on
// loopback that answers some commands late, as a busy server does, which
// dovecot cannot be made to do: Print tapped before the message has come,
// and a mailbox tapped while the program still opens it by itself, which
// then fails.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "MailAppRun.h"
#include "MailAppScript.h"
#include "integration/imapreplies/ScriptedImapServer.h"
#include "integration/support/ScriptMarks.h"
#include "sources/mail/Imap.h"
#include "support/AnswerGate.h"
#include "support/TempDir.h"

namespace quorlane {
namespace slowmail {


struct Message {
  std::string subject;
  std::string type;  // "plain" or "html"
  std::string text;
};

const Message kPlain{"A plain note", "plain", "Plain words to print.\r\n"};
const Message kHtml{"An HTML note", "html",
                    "<html><head><title>Note inside</title></head><body><p>Marked-up words to print.</p></body></html>"};

// A server of the account's mailboxes, "Tests" first, which holds the two
// messages above (uid = sequence number). The answers it holds (SELECT,
// the fetch of a message's text, LIST) go only once the script has passed
// mark(), so the user's steps before it surely come first.
class SlowMailServer {
 public:
  enum Held { kSelect = 1, kText = 2, kList = 4 };
  explicit SlowMailServer(int held) : held_(held) {
    if (held_) gate_.close();
  }
  ~SlowMailServer() { gate_.open(); }

  // Sets the account up from the first screen, as a user does, then runs `steps`.
  test::MailAppRunResult run(const std::string& steps, bool tablet) {
    return test::runMailApp(test::mailSetupScript(server_.port(), tablet, false) + steps, tablet);
  }
  // The same on the phone, with `steps` right after Verify is tapped.
  test::MailAppRunResult runFromVerify(const std::string& steps) {
    std::string setup = test::mailSetupScript(server_.port(), false, false);
    setup.erase(setup.rfind("await "));
    return test::runMailApp(setup + steps, false);
  }
  size_t count(const std::string& prefix) const { return server_.count(prefix); }
  // What SELECT and the fetch of the mailbox's messages answer instead (a
  // hang-up, garbage); set before the run.
  void answerSelectWith(std::string reply) { selectReply_ = std::move(reply); }
  void answerFetchWith(std::string reply) { fetchReply_ = std::move(reply); }
  // The script line after which the held answers go.
  std::string mark() {
    return marks_.line([this] { gate_.open(); });
  }

 private:
  std::string reply(const std::string& tag, const std::string& command) const {
    const std::string ok = tag + " OK done\r\n";
    if (command.starts_with("LIST") && (held_ & kList)) gate_.pass();
    if (command.starts_with("LIST")) return "* LIST () \"/\" \"Tests\"\r\n* LIST () \"/\" \"Archive\"\r\n" + ok;
    if (command.starts_with("SELECT")) {
      if (held_ & kSelect) gate_.pass();
      // A refusal is answered under the command's tag.
      if (selectReply_.starts_with("NO ")) return tag + " " + selectReply_;
      if (!selectReply_.empty()) return selectReply_;
      return "* " + std::to_string(messages_.size()) + " EXISTS\r\n* 0 RECENT\r\n* OK [UIDVALIDITY 7] ok\r\n" + ok;
    }
    unsigned first = 0, last = 0;
    if (std::sscanf(command.c_str(), "FETCH %u:%u", &first, &last) == 2) {
      if (!fetchReply_.empty()) return fetchReply_ + ok;
      std::string out;
      for (unsigned n = first; n <= last && n <= messages_.size(); ++n) {
        const std::string header = "From: Sender <sender@example.org>\r\nSubject: " + messages_[n - 1].subject + "\r\n\r\n";
        out += fetchLine(n, "BODY[HEADER.FIELDS (DATE FROM SUBJECT)] {" + std::to_string(header.size()) + "}\r\n" + header);
      }
      return out + ok;
    }
    unsigned uid = 0;
    if (std::sscanf(command.c_str(), "UID FETCH %u", &uid) == 1 && uid >= 1 && uid <= messages_.size()) {
      const Message& message = messages_[uid - 1];
      if (command.find("BODY.PEEK[1]") != std::string::npos) {
        if (held_ & kText) gate_.pass();
        return fetchLine(uid, "BODY[1] {" + std::to_string(message.text.size()) + "}\r\n" + message.text) + ok;
      }
      if (command.ends_with("(UID BODY)")) {
        return fetchLine(uid, "BODY (\"text\" \"" + message.type + "\" (\"charset\" \"utf-8\") NIL NIL \"7bit\" " +
                                  std::to_string(message.text.size()) + " 1)") + ok;
      }
    }
    return ok;
  }
  static std::string fetchLine(unsigned n, const std::string& items) {
    return "* " + std::to_string(n) + " FETCH (UID " + std::to_string(n) + " " + items + ")\r\n";
  }

  const std::vector<Message> messages_{kPlain, kHtml};
  const int held_;
  std::string selectReply_;
  std::string fetchReply_;
  test::TempDir folder_{"slow-mail"};
  mutable test::AnswerGate gate_;  // passed by the const reply()
  test::ScriptMarks marks_{folder_.path()};
  test::ScriptedImapServer server_{[this](const std::string& tag, const std::string& command) {
    return reply(tag, command);
  }};
};

// When `needle` first shows in the log, in seconds of the day; negative when it never does.
double loggedAt(const std::string& log, const std::string& needle) {
  const size_t at = log.find(needle);
  if (at == std::string::npos) return -1;
  const size_t line = log.rfind('\n', at) + 1;  // npos + 1 is the first line
  int hours = 0, minutes = 0;
  double seconds = 0;
  if (std::sscanf(log.c_str() + line, "%*d-%*d-%*d %d:%d:%lf", &hours, &minutes, &seconds) != 3) return -1;
  return hours * 3600 + minutes * 60 + seconds;
}

// Print tapped the moment the message screen opens, while its text is still
// on its way: the preview comes once the text has come, with the text.
TEST(SlowMailApp, PrintTappedBeforeTheMessageCamePrintsItOnceItComes) {
  for (const Message& message : {kPlain, kHtml}) {
    SCOPED_TRACE(message.subject);
    SlowMailServer server(SlowMailServer::kText);
    auto result = server.run("tap \"Tests\"\n"
                             "await " + test::quoted(message.subject) + " 30\n"
                             "tap " + test::quoted(message.subject) + "\n"
                             "tap \"Print\"\n" + server.mark() +
                             "await \"Selected: 1 / 1\" 20\n",
                             false);
    EXPECT_EQ(result.status, 0) << result.output;
    if (message.type == "html") {
      EXPECT_NE(result.printedText.find("Marked-up words to print."), std::string::npos) << result.printedText;
    }
    const double tapped = loggedAt(result.output, "Print waits for the message");
    const double shown = loggedAt(result.output, "reload preview called");
    ASSERT_GE(tapped, 0) << "Print was tapped after the message had come";
    ASSERT_GE(shown, tapped);
    std::printf("%s: the preview showed %.2f s after Print was tapped\n", message.subject.c_str(), shown - tapped);
  }
}

// On the tablet the program opens the first mailbox by itself once the
// account is set up; tapping that mailbox while its SELECT is still under
// way joins that opening instead of opening it a second time.
TEST(SlowMailApp, AMailboxTappedWhileItOpensIsOpenedOnce) {
  SlowMailServer server(SlowMailServer::kSelect);
  auto result = server.run("tap \"Tests\"\n" + server.mark() +
                           "await \"A plain note\" 30\n"
                           "wait 1\n"
                           "expect \"An HTML note\"\n",
                           true);
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(server.count("SELECT"), 1u);
  EXPECT_EQ(server.count("FETCH"), 1u);
}

// A mailbox that fails to open (the connection closes, the server refuses it)
// or whose messages come as garbage, while two screens wait for it: on the
// tablet the program opens it by itself and the user taps it; on the phone
// the user opens it, goes back and opens it again at once. Both screens hear
// the failure, and the user is told once, with its text; one screen alone is
// told too.
TEST(SlowMailApp, AFailureTwoScreensWaitedForIsShownOnce) {
  const struct {
    const char* name;
    std::string select;
    std::string fetch;
    std::string said;
  } failures[] = {
      {"closed connection", test::ScriptedImapServer::kHangUp, "", "Connection closed"},
      {"refused mailbox", "NO Mailbox doesn't exist\r\n", "", "Mailbox doesn't exist"},
      {"garbage FETCH", "", "* 1 FETCH (UID 1 BODY[HEADER.FIELDS (DATE FROM SUBJECT)] (\r\n", Imap::kUnreadableText},
  };
  const struct {
    const char* name;
    bool tablet;
    std::string taps;
  } layouts[] = {
      {"tablet", true, "tap \"Tests\"\n"},
      {"phone", false, "tap \"Tests\"\ntap \"titlebar_back_button\"\ntap \"Tests\"\n"},
      {"phone, one screen", false, "tap \"Tests\"\n"},
  };
  for (const auto& failure : failures) {
    for (const auto& layout : layouts) {
      SCOPED_TRACE(std::string(failure.name) + ", " + layout.name);
      SlowMailServer server(SlowMailServer::kSelect);
      server.answerSelectWith(failure.select);
      server.answerFetchWith(failure.fetch);
      const std::string said = test::quoted(failure.said);
      auto result = server.run(layout.taps + server.mark() + "await " + said + " 30\nanswer \"OK\"\nwait 1\nexpect-no " + said + "\n",
                               layout.tablet);
      EXPECT_EQ(result.status, 0) << result.output;
      EXPECT_EQ(result.logged("Alert error: " + failure.said), 1u);
      EXPECT_EQ(server.count("SELECT"), 1u);
      EXPECT_EQ(server.count("FETCH"), failure.fetch.empty() ? 0u : 1u);
    }
  }
}

// Verify tapped, then Back while the server takes its time to list the
// mailboxes: the E-mail screen stays where the user is, and shows the
// account once it is verified; nothing else closes.
TEST(SlowMailApp, AVerificationThatEndsAfterBackLeavesTheEmailScreenShown) {
  SlowMailServer server(SlowMailServer::kList);
  auto result = server.runFromVerify("tap \"titlebar_back_button\"\nwait 1\n"
                                     "expect \"Tap here to set up your e-mail account\"\n" + server.mark() +
                                     "await \"Tests\" 30\nwait 1\n"
                                     "tap \"Tests\"\nawait \"A plain note\" 30\n");
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(server.count("LIST"), 1u);
}

}  // namespace slowmail
}  // namespace quorlane
