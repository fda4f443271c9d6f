// The first starts of quorlane after an update, on a settings file of an
// older version that still holds the mail password and the online service's
// session token: a start without a Secret Service loses neither, and the
// next start with one moves both into the keyring.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "KeyringLookup.h"
#include "core/settings/Settings.h"
#include "integration/support/ChildProcess.h"
#include "platform/foundation/archive/KeyedArchiver.h"
#include "platform/security/PasswordStore.h"
#include "support/SourceTree.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

using namespace std::chrono_literals;
using test::keyringLookup;

// The checks only mean something if the older file still holds both secrets after a start without
// a Secret Service, and the next start with one takes them out of it.
TEST(OldSettingsFile, ItsSecretsLeaveTheFileOnlyOnceTheKeyringKeepsThem) {
  test::TempDir run("old-settings");
  test::ScopedEnv documents("QUORLANE_DOCUMENTS", (run.path() / "Documents").string());
  test::ScopedEnv quiet("QUORLANE_DISCOVERY_QUIET", "1");
  // The settings as an older version wrote them: one keyed archive whose root dictionary holds the
  // mail password and the session token in plain text beside the host and user name.
  auto old = *KeyedArchiver::archivedDataWithRootValue(Value(ValueDict{{"imapHost", "mail.test"},
                                                                       {"imapUsername", "anne"},
                                                                       {"imapPassword", "imap-s3cret"},
                                                                       {"serverToken", "tok-s3cret"}}));
  test::writeFile(Settings::path(), std::string(old.begin(), old.end()));
  // The script only waits a second, so each start does no more than starting and quitting do to
  // the settings.
  test::writeFile(run.path() / "idle.quorlane", "wait 1\n");
  auto start = [&](const std::string& log) {
    test::ChildProcess quorlane(
        {test::binaryDir() + "/bin/quorlane", "--headless", "--script", (run.path() / "idle.quorlane").string()},
        run.path() / log);
    // A start that does not end within 60 s gives no status, which fails the ASSERT_EQ against 0.
    return quorlane.wait(60s);
  };

  {
    // A bus address naming a socket that does not exist leaves the first start with no Secret
    // Service; leaving the block restores the session bus for the second start.
    test::ScopedEnv noKeyring("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    ASSERT_EQ(start("away.log"), 0) << test::readFile(run.path() / "away.log");
  }
  const std::string file = test::readFile(Settings::path());
  EXPECT_NE(file.find("imap-s3cret"), std::string::npos) << "kept while no store keeps it";
  EXPECT_NE(file.find("tok-s3cret"), std::string::npos) << "kept while no store keeps it";
  // The lookup runs on the test's own keyring, showing the first start put nothing there.
  EXPECT_EQ(keyringLookup(Settings::kImapPasswordService, Settings::kImapPasswordAccount), "");

  ASSERT_EQ(start("back.log"), 0) << test::readFile(run.path() / "back.log");
  EXPECT_EQ(keyringLookup(Settings::kImapPasswordService, Settings::kImapPasswordAccount), "imap-s3cret");
  EXPECT_EQ(keyringLookup(Settings::kServerTokenService, Settings::kServerTokenAccount), "tok-s3cret");
  // Both secrets contain "s3cret", so one search shows neither is left in the file.
  EXPECT_EQ(test::readFile(Settings::path()).find("s3cret"), std::string::npos);
  // Clearing what this process's store keeps makes the Settings below read the secrets back from
  // the keyring.
  security::PasswordStore::shared().reset();
  Settings after;
  EXPECT_EQ(after.imapHost(), "mail.test");
  EXPECT_EQ(after.imapUsername(), "anne");
  EXPECT_EQ(after.imapPassword(), "imap-s3cret");
  EXPECT_EQ(after.serverToken(), "tok-s3cret");
}

}  // namespace
}  // namespace quorlane
