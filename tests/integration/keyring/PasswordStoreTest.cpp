/*
 * PasswordStore is tested against the session keyring that KeyringSession.cpp starts, each result
 * checked both through the store and with keyringLookup, which reads the keyring with secret-tool.
 * Every test begins with a capturing log sink and a reset store. A reset inside a test stands for
 * a restart: whatever is read after it must come from the keyring. The tests cover items keyed by
 * service and account, the fields stored with an item, the Windows login kept by SMBManager, and
 * secrets moved out of an older settings file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "KeyringLookup.h"
#include "connectivity/smb/SMBManager.h"
#include "core/settings/Settings.h"
#include "platform/foundation/archive/KeyedArchiver.h"
#include "platform/security/PasswordStore.h"
#include "support/CapturingLogSink.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

using security::PasswordStore;
using test::keyringLookup;

class PasswordStoreTest : public ::testing::Test {
 protected:
  // Each test starts from an empty in-process store, so nothing cached by an earlier test can
  // answer for the keyring.
  void SetUp() override {
    sink_ = test::CapturingLogSink::install();
    store().reset();
  }
  // All sinks are removed, so the next test's sink is the only one that receives log lines.
  void TearDown() override { Logger::shared().removeAllSinks(); }
  static PasswordStore& store() { return PasswordStore::shared(); }
  std::shared_ptr<test::CapturingLogSink> sink_;
};

TEST_F(PasswordStoreTest, ItemsLiveInTheKeyringKeyedByServiceAndAccount) {
  // ASSERT stops the test here when the store is not backed by the keyring, rather than passing on
  // an in-process fallback.
  ASSERT_TRUE(store().isPersistent()) << "the test's keyring should answer";
  EXPECT_TRUE(store().setPassword("pw-1", "smb", "alice-WORKGROUP"));
  EXPECT_TRUE(store().setPassword("pw-2", "smb", "bob-WORKGROUP"));
  // Storing under the same service and account replaces the item: the read below gives "pw-1b",
  // and "smb" still lists only two accounts.
  EXPECT_TRUE(store().setPassword("pw-1b", "smb", "alice-WORKGROUP"));
  // The same account under another service is a separate item, which is why "mail" still answers
  // "other" after the "smb" item for this account is deleted.
  EXPECT_TRUE(store().setPassword("other", "mail", "alice-WORKGROUP"));

  store().reset();  // nothing kept in this process any more
  EXPECT_EQ(store().passwordForService("smb", "alice-WORKGROUP"), "pw-1b");
  EXPECT_EQ(keyringLookup("smb", "bob-WORKGROUP"), "pw-2");
  auto accounts = store().accountsForService("smb");
  // The order of the returned accounts is not given, so they are sorted before the comparison.
  std::sort(accounts.begin(), accounts.end());
  EXPECT_EQ(accounts, (std::vector<std::string>{"alice-WORKGROUP", "bob-WORKGROUP"}));
  EXPECT_FALSE(store().passwordForService("smb", "carol-WORKGROUP"));

  EXPECT_TRUE(store().deletePasswordForService("smb", "alice-WORKGROUP"));
  // A second delete of the same item finds nothing and returns false.
  EXPECT_FALSE(store().deletePasswordForService("smb", "alice-WORKGROUP"));
  EXPECT_EQ(store().accountsForService("smb"), (std::vector<std::string>{"bob-WORKGROUP"}));
  EXPECT_EQ(store().passwordForService("mail", "alice-WORKGROUP"), "other");
  // Any fallback warning would mention the Secret Service; none may appear while the keyring
  // answers.
  EXPECT_FALSE(sink_->contains("Secret Service")) << "no fallback warning";
}

TEST_F(PasswordStoreTest, FieldsTravelWithTheirItemAndGoWhenItIsReplaced) {
  ASSERT_TRUE(store().isPersistent());
  EXPECT_TRUE(store().setPassword("pw", "share", "anne-marie-SALES", {{"username", "anne-marie"}, {"workgroup", "SALES"}}));
  store().reset();
  EXPECT_EQ(store().fieldsForService("share", "anne-marie-SALES"),
            (PasswordStore::Fields{{"username", "anne-marie"}, {"workgroup", "SALES"}}));
  EXPECT_EQ(keyringLookup("share", "anne-marie-SALES"), "pw");

  // Stored again without fields: one item, without them.
  EXPECT_TRUE(store().setPassword("pw2", "share", "anne-marie-SALES"));
  EXPECT_EQ(store().accountsForService("share"), std::vector<std::string>{"anne-marie-SALES"});
  // Storing again without fields drops the old fields instead of keeping them.
  EXPECT_TRUE(store().fieldsForService("share", "anne-marie-SALES").empty());
  EXPECT_EQ(store().passwordForService("share", "anne-marie-SALES"), "pw2");
  EXPECT_TRUE(store().deletePasswordForService("share", "anne-marie-SALES"));
  EXPECT_TRUE(store().fieldsForService("share", "anne-marie-SALES").empty());
}

// The Windows login typed last replaces the one before it in the keyring,
// so it is the one used and named after a restart too.
TEST_F(PasswordStoreTest, TheWindowsLoginTypedLastIsTheOneKeptAcrossARestart) {
  ASSERT_TRUE(store().isPersistent());
  auto& smb = SMBManager::sharedManager();
  smb.saveUserInfo("olduser", "old", "HOME");
  smb.saveUserInfo("newuser", "new", "OFFICE");
  store().reset();  // a restart: nothing kept in this process
  // Only the login saved last survives the reset, and the earlier "olduser-HOME" item is gone from
  // the keyring as well.
  EXPECT_EQ(smb.getUserAccount(), "newuser");
  EXPECT_EQ(smb.storedCredentials()->password(), "new");
  EXPECT_EQ(store().accountsForService("smb"), std::vector<std::string>{"newuser-OFFICE"});
  EXPECT_EQ(keyringLookup("smb", "newuser-OFFICE"), "new");
  EXPECT_EQ(keyringLookup("smb", "olduser-HOME"), "");
  smb.logoutFor(nullptr);
}

TEST_F(PasswordStoreTest, ThePasswordAndSessionTokenOfAnOldSettingsFileMoveIntoTheKeyring) {
  test::TempDir documents;
  test::ScopedEnv env("QUORLANE_DOCUMENTS", documents.path().string());
  auto old = *KeyedArchiver::archivedDataWithRootValue(
      Value(ValueDict{{"imapPassword", "imap-s3cret"}, {"serverToken", "tok-s3cret"}, {"imapHost", "mail.test"}}));
  test::writeFile(Settings::path(), std::string(old.begin(), old.end()));

  {
    // Constructing Settings is enough to move both secrets into the keyring and rewrite the file
    // without them.
    Settings settings;
    EXPECT_EQ(keyringLookup(Settings::kImapPasswordService, Settings::kImapPasswordAccount), "imap-s3cret");
    EXPECT_EQ(keyringLookup(Settings::kServerTokenService, Settings::kServerTokenAccount), "tok-s3cret");
    EXPECT_EQ(test::readFile(Settings::path()).find("s3cret"), std::string::npos);
    // A token set after the move goes only to the keyring; the file still holds no secret.
    settings.setServerToken("tok2-s3cret");
    EXPECT_EQ(test::readFile(Settings::path()).find("s3cret"), std::string::npos);
  }
  store().reset();
  Settings relaunched;
  EXPECT_EQ(relaunched.serverToken(), "tok2-s3cret") << "read back from the keyring by a new run";
  EXPECT_EQ(relaunched.imapHost(), "mail.test");
  // Setting nullopt removes each item from the keyring, as the two lookups below check.
  relaunched.setImapPassword(std::nullopt);
  relaunched.setServerToken(std::nullopt);
  EXPECT_EQ(keyringLookup(Settings::kImapPasswordService, Settings::kImapPasswordAccount), "");
  EXPECT_EQ(keyringLookup(Settings::kServerTokenService, Settings::kServerTokenAccount), "");
  // No captured log line may carry either secret.
  for (const auto& line : sink_->texts()) EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
}

}  // namespace
}  // namespace quorlane
