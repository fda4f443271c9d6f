// Memory of the whole running program when the server lists a mailbox whose
// quoted name fills a reply up to its in-memory bound (64 MiB), as a user
// meets it: `quorlane --headless --script S` on the phone against a scripted
// IMAP server on loopback, the account set up by typing, the list of
// mailboxes drawn (`shot`, as a window always draws it), then the mailbox
// opened by tapping its row, with its name in the title and its one message
// listed. The figure is the resident peak (VmHWM) of the quorlane process
// alone, read once the program, past the script's `dump`, has held still;
// the same run with a short name is the idle figure. Listed and drawn, the
// long name's peak above it is what the reply costs, and must stay within
// twice the bound; opened, the SELECT line adds one copy of the name, which
// it carries whole. One line per case:
//   scripts/netns-run.sh build/bench/bench-mail_reply_program

#include <stdlib.h>

#include <cstdio>
#include <string>

#include "ScriptedProgramPeak.h"
#include "integration/imap/MailAppScript.h"
#include "integration/imapreplies/ScriptedImapServer.h"
#include "sources/mail/ImapResponseAssembler.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

constexpr const char* kLabel = "mailbox name filling a LIST reply (whole program, quorlane process only)";
constexpr size_t kBound = ImapResponseAssembler::Limits{}.maxInMemory;
constexpr const char* kSubject = "Opened";

// The line that lists a mailbox named `name`.
std::string listLine(const std::string& name) { return "* LIST (\\HasNoChildren) \"/\" \"" + name + "\"\r\n"; }

// A server that lists "Tests" and a mailbox of `nameBytes` bytes of name,
// which holds one message.
test::ScriptedImapServer::Handler serverListing(size_t nameBytes) {
  return [name = std::string(nameBytes, 'n')](const std::string& tag, const std::string& command) {
    if (command.starts_with("LIST")) return "* LIST () \"/\" \"Tests\"\r\n" + listLine(name) + tag + " OK done\r\n";
    if (command.starts_with("SELECT")) return "* 1 EXISTS\r\n* OK [UIDVALIDITY 3] ok\r\n" + tag + " OK done\r\n";
    if (command.starts_with("FETCH")) {
      const std::string header = std::string("Subject: ") + kSubject + "\r\n\r\n";
      return "* 1 FETCH (UID 1 BODY[HEADER.FIELDS (DATE FROM SUBJECT)] {" + std::to_string(header.size()) + "}\r\n" +
             header + ")\r\n" + tag + " OK done\r\n";
    }
    return tag + " OK done\r\n";
  };
}

// The peak (KiB) of the list drawn and, when `open`, the named mailbox (the
// second row) opened and drawn.
long peakWithName(const test::TempDir& dir, const std::string& run, size_t nameBytes, bool open) {
  test::ScriptedImapServer server(serverListing(nameBytes));
  const auto shot = [&](const std::string& screen) {
    return "shot " + test::quoted((dir.path() / (run + "-" + screen + ".png")).string()) + "\n";
  };
  std::string script = test::mailSetupScript(server.port(), false, false) + shot("list");
  if (open) script += "row 1\nawait " + test::quoted(kSubject) + " 600\n" + shot("mailbox");
  return bench::peakWhenScriptHasRun(kLabel, dir.path(), run, script);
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
  for (const bool open : {false, true}) {
    const std::string moment = open ? "opened" : "listed";
    const long idle = peakWithName(dir, "short-" + moment, 8, open);
    const long named = peakWithName(dir, "long-" + moment, nameBytes, open);
    if (!idle || !named) return 1;
    std::printf("%s: a name of %.1f MiB %s: idle %.1f MiB, +%.1f MiB (%s)\n", kLabel, double(nameBytes) / (1 << 20),
                open ? "listed, drawn and opened" : "listed and drawn", mib(idle), mib(named - idle),
                open ? "the name twice: listed, and in the SELECT line"
                     : ("at most " + std::to_string(2 * (kBound >> 20))).c_str());
  }
  return 0;
}
