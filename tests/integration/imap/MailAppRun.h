#pragma once
// Runs `quorlane --headless --script S` against a mail server, as a user
// meets the mail source: a fresh Documents folder, no printer discovery
// outside, and what Print of a shown page made read back as text.

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "core/settings/Settings.h"
#include "integration/support/ChildProcess.h"
#include "sources/mail/ImapConnection.h"
#include "support/SourceTree.h"
#include "support/TempDir.h"
#include "support/TestDocuments.h"

namespace quorlane::test {

struct MailAppRunResult {
  int status = -1;
  std::string output;  // the program's log
  // The text of the PDF that Print of a shown page made; empty when none.
  std::string printedText;
  // The copies of opened attachments that outlived the run.
  std::vector<std::string> leftovers;
  // The account's user name and server the settings hold afterwards.
  std::optional<std::string> storedUser;
  std::optional<std::string> storedHost;

  // How many times the log holds `text`: "Alert error: T" once for each
  // alert that said T.
  size_t logged(const std::string& text) const {
    size_t times = 0;
    for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1)) ++times;
    return times;
  }
};

// `caFile`: the authority the server's certificate comes from (none for a
// server without TLS).
inline MailAppRunResult runMailApp(const std::string& script, bool tablet, const std::filesystem::path& caFile = {}) {
  using namespace std::chrono_literals;
  TempDir dir("mail-app");
  ScopedEnv documents("QUORLANE_DOCUMENTS", (dir.path() / "Documents").string());
  ScopedEnv quiet("QUORLANE_DISCOVERY_QUIET", "1");
  ScopedEnv snmp("QUORLANE_SNMP_BROADCAST", "127.0.0.1");
  std::optional<ScopedEnv> ca;
  if (!caFile.empty()) ca.emplace(ImapConnection::kCaFileVariable, caFile.string());
  // The one-time printer wizard offer is the wizard's own tests' business.
  Settings().setDisplayedWizardPrompt(true);
  auto file = dir.path() / "mail.quorlane";
  writeFile(file, script);
  auto output = dir.path() / "quorlane.log";
  std::vector<std::string> command{binaryDir() + "/bin/quorlane", "--headless", "--script", file.string()};
  if (tablet) command.push_back("--tablet");
  ChildProcess app(command, output);
  // What Print of a shown page made, held open the moment it shows: the
  // preview removes it as the program ends.
  const auto printed = dir.path() / "Documents" / "Temp" / "tempFile.pdf";
  int held = -1;
  std::optional<int> status;
  for (auto deadline = std::chrono::steady_clock::now() + 180s; !status && std::chrono::steady_clock::now() < deadline;) {
    status = app.wait(5ms);
    if (held < 0) held = ::open(printed.c_str(), O_RDONLY | O_CLOEXEC);
  }
  MailAppRunResult result;
  result.status = status.value_or(-1);
  result.printedText = held < 0 ? std::string() : pdfText("/proc/self/fd/" + std::to_string(held));
  if (held >= 0) ::close(held);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path() / "Documents")) {
    if (std::regex_match(entry.path().filename().string(), std::regex("[a-z]{20}\\..+"))) {
      result.leftovers.push_back(entry.path().string());
    }
  }
  result.output = readFile(output);
  Settings stored;
  result.storedUser = stored.imapUsername();
  result.storedHost = stored.imapHost();
  return result;
}

}  // namespace quorlane::test
