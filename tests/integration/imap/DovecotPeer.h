#pragma once
// One dovecot for the whole program: plain IMAP (and STARTTLS) on a free
// port, implicit TLS on 993, a certificate from a throw-away CA, the user
// alice with a password that needs quoting, 100 messages in INBOX and the
// fixture messages in "Entwürfe" and "Tests".

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "integration/support/PeerProcess.h"
#include "support/SourceTree.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"

namespace quorlane::test {

constexpr const char* kMailUser = "alice";
// A blank, a quote, a backslash and an 8-bit letter.
constexpr const char* kMailPassword = "p \"a\\ss w\xC3\xB6rd";
constexpr int kImplicitTlsPort = 993;
constexpr const char* kDrafts = "Entw\xC3\xBCrfe";
constexpr int kInboxMessages = 100;
// Messages in the order they are saved, so sequence numbers 1, 2, 3.
constexpr const char* kTestsMailbox = "Tests";
constexpr const char* kTestsFixtures[] = {"unnamed-image.eml", "shift-jis.eml", "mac-japanese.eml", "only-image.eml"};

class DovecotPeer : public ::testing::Environment {
 public:
  // The one server of the program: every file that asks shares it.
  static DovecotPeer* add() {
    static auto* const peer = static_cast<DovecotPeer*>(::testing::AddGlobalTestEnvironment(new DovecotPeer()));
    return peer;
  }

  void SetUp() override {
    certificates_ = std::make_unique<TestCertificates>();
    if (!certificates_->valid()) {
      error_ = certificates_->error();
      return;
    }
    auto identity = certificates_->serverIdentity();
    process_ = std::make_unique<PeerProcess>("dovecot");
    if (!process_->start("dovecot.sh", {std::to_string(kImplicitTlsPort), kMailUser, kMailPassword,
                                        identity.certificateFile, identity.keyFile})) {
      error_ = process_->error();
      notInstalled_ = process_->notInstalled();
      process_.reset();
      return;
    }
    seedInbox();
    // Numbers the seeded messages now, so a message saved later comes after
    // them whichever test saves it first.
    if (!doveadm("mailbox status -u alice messages INBOX")) error_ = "cannot open the seeded INBOX";
    if (!doveadm("mailbox create -u alice '" + std::string(kDrafts) + "'")) error_ = "cannot create the mailbox";
    for (const char* fixture : {"mixed-pdf.eml", "plain.eml", "names.eml"}) {
      auto file = std::filesystem::path(test::sourceDir()) / "tests/sources/mail/fixtures" / fixture;
      if (!doveadm("save -u alice -m '" + std::string(kDrafts) + "' < " + file.string())) {
        error_ = std::string("cannot save ") + fixture;
      }
    }
    if (!doveadm("mailbox create -u alice " + std::string(kTestsMailbox))) error_ = "cannot create the mailbox";
    for (const char* fixture : kTestsFixtures) {
      auto file = std::filesystem::path(test::sourceDir()) / "tests/sources/mail/fixtures" / fixture;
      if (!doveadm("save -u alice -m " + std::string(kTestsMailbox) + " < " + file.string())) {
        error_ = std::string("cannot save ") + fixture;
      }
    }
  }
  void TearDown() override { process_.reset(); }

  bool ready() const { return process_ && error_.empty(); }
  bool notInstalled() const { return notInstalled_; }
  const std::string& error() const { return error_; }
  uint16_t port() const { return process_->port(); }
  // The login lines of the server's log, in order: "Login: user=<...>, ...,
  // TLS, ..." for a login made over TLS.
  std::vector<std::string> loginLines() const {
    std::vector<std::string> lines;
    std::istringstream log(readFile(process_->dir() / "dovecot.log"));
    for (std::string line; std::getline(log, line);) {
      if (line.find("Login: user=<") != std::string::npos) lines.push_back(line);
    }
    return lines;
  }
  std::filesystem::path caFile() const { return certificates_->caFile(); }

  // Runs doveadm with the test's configuration; its output, none on failure.
  std::optional<std::string> doveadmOutput(const std::string& arguments) const {
    std::string command = "doveadm -c " + (process_->dir() / "dovecot.conf").string() + " " + arguments + " 2>>" +
                          (process_->dir() / "doveadm.log").string();
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string output;
    char chunk[4096];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.append(chunk, got);
    return ::pclose(pipe) == 0 ? std::optional<std::string>(output) : std::nullopt;
  }
  bool doveadm(const std::string& arguments) const { return doveadmOutput(arguments).has_value(); }

  // A plain message saved into INBOX.
  bool addMessage(const std::string& subject) const {
    auto file = process_->dir() / "extra.eml";
    std::ofstream(file) << "From: New <new@example.org>\r\nSubject: " << subject << "\r\n\r\nnew\r\n";
    return doveadm("save -u alice < " + file.string());
  }

 private:
  DovecotPeer() = default;

  // Written as Maildir files: far quicker than a hundred saves.
  void seedInbox() {
    auto maildir = process_->dir() / "home" / kMailUser / "Maildir";
    for (const char* sub : {"cur", "new", "tmp"}) std::filesystem::create_directories(maildir / sub);
    for (int i = 1; i <= kInboxMessages; ++i) {
      auto name = std::to_string(1700000000 + i) + ".M" + std::to_string(i) + "P1.quorlane";
      std::ofstream(maildir / "new" / name) << "From: Sender " << i << " <s" << i << "@example.org>\r\n"
                                            << "Date: Tue, 01 Dec 2026 10:00:00 +0100\r\n"
                                            << "Subject: Message " << i << "\r\n\r\nBody " << i << "\r\n";
    }
    for (auto& entry : std::filesystem::recursive_directory_iterator(process_->dir() / "home")) {
      if (::chown(entry.path().c_str(), 65534, 65534) != 0) error_ = "cannot hand the mail to its user";
    }
    if (::chown((process_->dir() / "home").c_str(), 65534, 65534) != 0) error_ = "cannot hand the mail to its user";
  }

  std::unique_ptr<TestCertificates> certificates_;
  std::unique_ptr<PeerProcess> process_;
  std::string error_;
  bool notInstalled_ = false;
};

}  // namespace quorlane::test
