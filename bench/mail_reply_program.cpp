// Memory of the whole running program when the server lists a mailbox whose
// quoted name fills a reply up to its in-memory bound (64 MiB), as a user
// meets it: `quorlane --headless --script S` against a scripted IMAP server
// on loopback, the account set up by typing, the list of mailboxes drawn
// (`shot`, as a window always draws it), and the mailbox opened with its
// name in the title and its one message listed. On the phone the mailbox is
// opened by tapping its row; on the tablet, where it is listed first, the
// program opens it by itself, and the user taps it while it opens (the
// server takes its time to answer SELECT), which joins that opening. The
// figure is the resident peak (VmHWM) of the quorlane process alone, read
// once the program, past the script's `dump`, has held still; the same run
// with a short name is the idle figure. Listed and drawn, the long name's
// peak above it is what the reply costs, and must stay within twice the
// bound; opened, the SELECT line adds one copy of the name, which it carries
// whole, and a tap while it opens adds none. One line per case:
//   scripts/netns-run.sh build/bench/bench-mail_reply_program

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "ScriptedProgramPeak.h"
#include "integration/imap/MailAppScript.h"
#include "integration/imapreplies/ScriptedImapServer.h"
#include "sources/mail/ImapMailbox.h"
#include "sources/mail/ImapResponseAssembler.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

constexpr const char* kLabel = "mailbox name filling a LIST reply (whole program, quorlane process only)";
constexpr size_t kBound = ImapResponseAssembler::Limits{}.maxInMemory;
constexpr const char* kSubject = "Opened";

// One line of the benchmark.
struct Case {
  // Names the run's folder.
  const char* run;
  const char* layout;
  bool tablet;
  // The named mailbox is tapped: on the phone to open it, on the tablet
  // while the program opens it by itself.
  bool tap;
  const char* moment;
};

// The line that lists a mailbox named `name`.
std::string listLine(const std::string& name) { return "* LIST (\\HasNoChildren) \"/\" \"" + name + "\"\r\n"; }

// A server that lists "Tests" and a mailbox named `name` (first when
// `nameFirst`), which holds one message; SELECT answers after `selectDelay`.
test::ScriptedImapServer::Handler serverListing(std::string name, bool nameFirst,
                                                std::chrono::milliseconds selectDelay) {
  return [name = std::move(name), nameFirst, selectDelay](const std::string& tag, const std::string& command) {
    if (command.starts_with("LIST")) {
      const std::string tests = listLine("Tests");
      return (nameFirst ? listLine(name) + tests : tests + listLine(name)) + tag + " OK done\r\n";
    }
    if (command.starts_with("SELECT")) {
      std::this_thread::sleep_for(selectDelay);
      return "* 1 EXISTS\r\n* OK [UIDVALIDITY 3] ok\r\n" + tag + " OK done\r\n";
    }
    if (command.starts_with("FETCH")) {
      const std::string header = std::string("Subject: ") + kSubject + "\r\n\r\n";
      return "* 1 FETCH (UID 1 BODY[HEADER.FIELDS (DATE FROM SUBJECT)] {" + std::to_string(header.size()) + "}\r\n" +
             header + ")\r\n" + tag + " OK done\r\n";
    }
    return tag + " OK done\r\n";
  };
}

// The peak (KiB) of the case's run with a mailbox name of `nameBytes`.
long peakWithName(const test::TempDir& dir, const Case& c, const std::string& run, size_t nameBytes) {
  using namespace std::chrono_literals;
  const std::string name(nameBytes, 'n');
  // Long enough for a tap on the tablet to come while the mailbox opens.
  test::ScriptedImapServer server(serverListing(name, c.tablet, c.tablet ? 3s : 0s));
  const auto shot = [&](const std::string& screen) {
    return "shot " + test::quoted((dir.path() / (run + "-" + screen + ".png")).string()) + "\n";
  };
  const std::string opened = "await " + test::quoted(kSubject) + " 600\n" + shot("mailbox");
  std::string script = test::mailSetupScript(server.port(), c.tablet, false);
  if (c.tablet) {
    // The row shows the start of the name; the program is opening it already.
    script += (c.tap ? "tap " + test::quoted(ImapMailbox::decodeName(name)) + "\n" : "") + opened;
  } else {
    script += shot("list") + (c.tap ? "row 1\n" + opened : "");
  }
  const long peak = bench::peakWhenScriptHasRun(kLabel, dir.path(), run, script, {}, c.tablet);
  if (peak && c.tablet && server.count("SELECT") != 1) {
    std::fprintf(stderr, "%s: the run %s sent SELECT %zu times, not once\n", kLabel, run.c_str(),
                 server.count("SELECT"));
    return 0;
  }
  return peak;
}

double mib(long kib) { return double(kib) / 1024.0; }

}  // namespace
}  // namespace quorlane

int main() {
  using namespace quorlane;
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  test::TempDir dir("bench-mail-reply-program");
  ::setenv("QUORLANE_DISCOVERY_QUIET", "1", 1);
  ::setenv("QUORLANE_SNMP_BROADCAST", "127.0.0.1", 1);
  // The whole reply, the short lines around the name included, just under the bound.
  const size_t nameBytes = kBound - 1024 - listLine("").size();
  const Case cases[] = {
      {"phone-listed", "phone", false, false, "listed and drawn"},
      {"phone-opened", "phone", false, true, "listed, drawn and opened"},
      {"tablet-opened", "tablet", true, false, "listed, drawn and opened by itself"},
      {"tablet-tapped", "tablet", true, true, "listed, drawn, opened by itself and tapped while it opens"},
  };
  for (const Case& c : cases) {
    const long idle = peakWithName(dir, c, std::string("short-") + c.run, 8);
    const long named = peakWithName(dir, c, std::string("long-") + c.run, nameBytes);
    if (!idle || !named) return 1;
    const bool opened = c.tablet || c.tap;
    std::printf("%s, %s: a name of %.1f MiB %s: idle %.1f MiB, +%.1f MiB (%s)\n", kLabel, c.layout,
                double(nameBytes) / (1 << 20), c.moment, mib(idle), mib(named - idle),
                opened ? "the name twice: listed, and in the SELECT line"
                       : ("at most " + std::to_string(2 * (kBound >> 20))).c_str());
  }
  return 0;
}
