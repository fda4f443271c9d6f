// Memory of the whole running program when a mail with a big attachment is
// opened, as a user meets it: `quorlane --headless --script S` on the phone
// against dovecot on loopback, the account set up by typing, a mailbox that
// holds one message with a text body and a 60 MB PDF attached. The figure is
// the resident peak (VmHWM) of the quorlane process alone (the web engine
// runs in processes of its own) at three moments: the message listed (idle),
// the message open with its Attachments button, and the attachment tapped
// and shown in the print preview. Each moment is a run of its own whose
// script ends with `dump` and then holds; the peak is read once the program,
// past the dump, has held still. Beside it, the same PDF opened from disk (`quorlane FILE`): what
// the preview itself costs. Skips when dovecot is not installed.
//   scripts/netns-run.sh build/bench/bench-mail_program

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "ScriptedProgramPeak.h"
#include "core/util/Base64.h"
#include "integration/imap/DovecotPeer.h"
#include "integration/imap/MailAppScript.h"
#include "sources/mail/ImapConnection.h"
#include "support/BigPdf.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLabel = "open mail with 60 MB attachment (whole program, quorlane process only)";
constexpr const char* kMailbox = "Large";
constexpr const char* kSubject = "Scanned contract";
constexpr const char* kAttachment = "contract.pdf";
constexpr uintmax_t kAttachmentBytes = uintmax_t{60} << 20;
constexpr const char* kAllPagesShown = "Selected: 15 / 15";

// A message with a short text body and `pdf` attached, as a mail program sends it.
void writeMessage(const fs::path& pdf, const fs::path& message) {
  std::ifstream in(pdf, std::ios::binary);
  std::ofstream out(message, std::ios::binary);
  out << "From: Office <office@example.org>\r\nTo: alice@example.org\r\n"
      << "Date: Tue, 01 Dec 2026 10:00:00 +0100\r\nSubject: " << kSubject << "\r\nMIME-Version: 1.0\r\n"
      << "Content-Type: multipart/mixed; boundary=\"part\"\r\n\r\n"
      << "--part\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nThe signed contract is attached.\r\n"
      << "--part\r\nContent-Type: application/pdf; name=\"" << kAttachment << "\"\r\n"
      << "Content-Disposition: attachment; filename=\"" << kAttachment << "\"\r\n"
      << "Content-Transfer-Encoding: base64\r\n\r\n";
  char line[57];  // 76 characters of Base64
  while (in.read(line, sizeof line) || in.gcount() > 0) {
    out << *Base64::encodeBase64WithData(reinterpret_cast<const uint8_t*>(line), size_t(in.gcount())) << "\r\n";
  }
  out << "--part--\r\n";
}

double mib(long kib) { return double(kib) / 1024.0; }

int run(const test::DovecotPeer& peer) {
  test::TempDir dir("bench-mail-program");
  const fs::path pdf = dir / kAttachment;
  test::writeBigPdf(pdf, kAttachmentBytes);
  writeMessage(pdf, dir / "message.eml");
  peer.doveadm("mailbox create -u alice " + std::string(kMailbox));  // there already on a second run
  if (!peer.doveadm("save -u alice -m " + std::string(kMailbox) + " < " + (dir / "message.eml").string())) {
    std::fprintf(stderr, "%s: cannot save the message\n", kLabel);
    return 1;
  }
  ::setenv("QUORLANE_DISCOVERY_QUIET", "1", 1);
  ::setenv("QUORLANE_SNMP_BROADCAST", "127.0.0.1", 1);
  ::setenv(ImapConnection::kCaFileVariable, peer.caFile().c_str(), 1);

  const std::string listed = test::mailSetupScript(peer.port(), false) + "tap " + test::quoted(kMailbox) +
                             "\nawait " + test::quoted(kSubject) + " 30\n";
  const std::string opened = listed + "tap " + test::quoted(kSubject) + "\nawait \"Attachments\" 60\n";
  const std::string tapped = opened + "tap \"Attachments\"\ntap " + test::quoted(kAttachment) + "\nawait " +
                             test::quoted(kAllPagesShown) + " 120\n";
  const long idle = bench::peakWhenScriptHasRun(kLabel, dir.path(), "listed", listed);
  const long open = bench::peakWhenScriptHasRun(kLabel, dir.path(), "opened", opened);
  const long attachment = bench::peakWhenScriptHasRun(kLabel, dir.path(), "tapped", tapped);
  const long firstScreen = bench::peakWhenScriptHasRun(kLabel, dir.path(), "first-screen", "");
  const long preview = bench::peakWhenScriptHasRun(kLabel, dir.path(), "from-disk",
                                            "await " + test::quoted(kAllPagesShown) + " 120\n", pdf.string());
  if (!idle || !open || !attachment || !firstScreen || !preview) return 1;
  std::printf("%s: idle %.1f MiB, open +%.1f MiB, after tapping it +%.1f MiB (open at most +16 MiB)\n", kLabel,
              mib(idle), mib(open - idle), mib(attachment - idle));
  std::printf("the same PDF opened from disk (quorlane FILE, whole program): first screen %.1f MiB, preview +%.1f "
              "MiB\n",
              mib(firstScreen), mib(preview - firstScreen));
  return 0;
}

}  // namespace
}  // namespace quorlane

int main() {
  using namespace quorlane;
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  // The mail tests' server, started and stopped here rather than by a test run.
  test::DovecotPeer* peer = test::DovecotPeer::add();
  peer->SetUp();
  int status = 0;
  if (peer->notInstalled()) {
    std::printf("%s: skipped, %s\n", kLabel, peer->error().c_str());
  } else if (!peer->ready()) {
    std::fprintf(stderr, "%s: dovecot did not start: %s\n", kLabel, peer->error().c_str());
    status = 1;
  } else {
    status = run(*peer);
  }
  peer->TearDown();
  return status;
}
