// SMB paths from network names, and the credentials kept in the password store.

#include <gtest/gtest.h>

#include <cstring>

#include "connectivity/smb/SMBContext.h"
#include "connectivity/smb/SMBManager.h"
#include "connectivity/smb/SMBPath.h"
#include "platform/security/PasswordStore.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

using security::PasswordStore;

// Characters that would change a URL's host, path, query or fragment ('/', '@', ':', '?', '#',
// '\\') and '%' itself become %XX with uppercase hex. Spaces and parentheses are kept, so "100%"
// becomes "100%25".
TEST(SMBPathTest, NamesThatWouldRepointTheUrlAreEscapedAndOrdinaryOnesAreNot) {
  struct Case {
    std::string name;
    std::string escaped;
  };
  const Case cases[] = {
      {"LASERJET", "LASERJET"},
      {"Office Printer (2nd floor)", "Office Printer (2nd floor)"},
      {"evil/other-share", "evil%2Fother-share"},
      {"user@otherhost", "user%40otherhost"},
      {"host:445", "host%3A445"},
      {"a?b#c", "a%3Fb%23c"},
      {"back\\slash", "back%5Cslash"},
      {"100%", "100%25"},
      {"%41", "%2541"},  // an escape in a name is not decoded as one
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SMBPath::escapeName(c.name), c.escaped) << c.name;
    // Building a host path from a name and reading the host back gives the same name, escapes
    // included.
    EXPECT_EQ(SMBPath::hostName(SMBPath::hostPath(c.name)), c.name) << c.name;
  }
  EXPECT_EQ(SMBPath::hostPath("SRV"), "smb://SRV");
  EXPECT_EQ(SMBPath::childPath("smb://SRV", "Laser"), "smb://SRV/Laser");
  // The share name becomes one escaped segment, so "../" cannot climb out of the server; '$' is
  // left as is.
  EXPECT_EQ(SMBPath::childPath("smb://SRV", "x/../IPC$"), "smb://SRV/x%2F..%2FIPC$");
  // An escape cut short or with non-hex digits is left as text, not decoded.
  EXPECT_EQ(SMBPath::unescape("bad%4"), "bad%4");
  EXPECT_EQ(SMBPath::unescape("bad%zz"), "bad%zz");
}

// The store is emptied before and after each test, so stored logins never carry over between
// tests.
class SMBManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { PasswordStore::shared().reset(); }
  void TearDown() override { PasswordStore::shared().reset(); }
  SMBManager& manager() { return SMBManager::sharedManager(); }
  // Keeps the tests off any keyring of the machine: the store falls back to memory.
  test::ScopedEnv noKeyring{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"};
};

// With nothing stored, the account is "guest" and a new context has no userData. closeContext
// leaves the context not open.
TEST_F(SMBManagerTest, WithoutStoredCredentialsTheLibraryKeepsItsOwn) {
  EXPECT_EQ(manager().getUserAccount(), "guest");
  auto context = manager().openContext();
  ASSERT_TRUE(context);
  EXPECT_EQ(context->userData(), nullptr);
  manager().closeContext(context);
  EXPECT_FALSE(context->isOpen());
  manager().closeContext(context);  // harmless again
}

// The account text joins user and workgroup with '-'. Splitting "anne-marie-SALES-EU" at a single
// hyphen could not get both names back, so each part is checked.
TEST_F(SMBManagerTest, NamesWithHyphensSurviveTheStore) {
  manager().saveUserInfo("anne-marie", "s3cret", "SALES-EU");
  auto stored = manager().storedCredentials();
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->username(), "anne-marie");
  EXPECT_EQ(stored->workgroup(), "SALES-EU");
  EXPECT_EQ(stored->password(), "s3cret");
  EXPECT_EQ(manager().getUserAccount(), "anne-marie");
  // Readers that know only the account text still find it as they wrote it.
  EXPECT_EQ(PasswordStore::shared().accountsForService("smb"), std::vector<std::string>{"anne-marie-SALES-EU"});

  auto context = manager().openContext();
  ASSERT_TRUE(context && context->userData());
  EXPECT_EQ(context->userData()->username(), "anne-marie");
  EXPECT_EQ(context->userData()->workgroup(), "SALES-EU");
}

// These items have only account text. Two are stored and the later one, "bob-HOME", wins;
// "carol-OFFICE-2" shows that the text itself may hold several hyphens.
TEST_F(SMBManagerTest, ItemsWithoutFieldsAreReadByTheirAccountText) {
  PasswordStore::shared().setPassword("pw2", "smb", "carol-OFFICE-2");
  PasswordStore::shared().setPassword("pw", "smb", "bob-HOME");
  auto stored = manager().storedCredentials();
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->username(), "bob") << "the newest item is the login typed last";
  EXPECT_EQ(stored->workgroup(), "HOME");
  EXPECT_EQ(stored->password(), "pw");

  // A null context still clears the store: every smb item goes and the account goes back to
  // "guest".
  manager().logoutFor(nullptr);
  EXPECT_TRUE(PasswordStore::shared().accountsForService("smb").empty()) << "every item goes";
  EXPECT_EQ(manager().getUserAccount(), "guest");
}

// A login typed after the server refused the stored one replaces it: the
// new one is what every later context carries and what the screens name.
TEST_F(SMBManagerTest, TheLoginTypedLastIsTheOneUsedAndNamed) {
  // The second save replaces the first item rather than adding beside it.
  manager().saveUserInfo("olduser", "old", "HOME");
  manager().saveUserInfo("newuser", "new", "OFFICE");
  EXPECT_EQ(manager().getUserAccount(), "newuser");
  EXPECT_EQ(PasswordStore::shared().accountsForService("smb"), std::vector<std::string>{"newuser-OFFICE"});
  auto context = manager().openContext();
  ASSERT_TRUE(context && context->userData());
  EXPECT_EQ(context->userData()->username(), "newuser");
  EXPECT_EQ(context->userData()->password(), "new");
  EXPECT_EQ(context->userData()->workgroup(), "OFFICE");
  manager().closeContext(context);

  // A changed password for the same login replaces the old one.
  manager().saveUserInfo("newuser", "changed", "OFFICE");
  // Same user and workgroup: the password is replaced, and the store still holds one item.
  EXPECT_EQ(manager().storedCredentials()->password(), "changed");
  EXPECT_EQ(PasswordStore::shared().accountsForService("smb").size(), 1u);
}

// Logging out for a context clears both its userData and the stored login.
TEST_F(SMBManagerTest, LogoutClearsTheContextsCredentials) {
  manager().saveUserInfo("bob", "pw", "HOME");
  auto context = manager().openContext();
  ASSERT_TRUE(context && context->userData());
  manager().logoutFor(context);
  EXPECT_EQ(context->userData(), nullptr);
  EXPECT_FALSE(manager().storedCredentials());
}

// Each buffer is 8 bytes, so it holds 7 characters and the terminator. The memset of 'x' shows the
// terminator is written.
TEST(SMBCredentialsTest, TheCallbackFillsEveryBufferTerminatedAndCut) {
  char workgroup[8], username[8], password[8];
  std::memset(workgroup, 'x', sizeof workgroup);
  SMBManager::supplyCredentials(SMBAuth("HOME", "", ""), workgroup, sizeof workgroup, username, sizeof username,
                                password, sizeof password);
  // An empty username becomes "guest".
  EXPECT_STREQ(username, "guest");
  EXPECT_STREQ(password, "");
  EXPECT_STREQ(workgroup, "HOME");

  SMBManager::supplyCredentials(SMBAuth("VERYLONGWORKGROUP", "administrator", "1234567"), workgroup,
                                sizeof workgroup, username, sizeof username, password, sizeof password);
  // "VERYLONGWORKGROUP" is cut to 7 characters and "administrator" to "adminis". "1234567" is
  // exactly 7 and fits whole.
  EXPECT_STREQ(workgroup, "VERYLON");
  EXPECT_STREQ(username, "adminis");
  EXPECT_STREQ(password, "1234567");
  // Buffers the library did not pass stay untouched.
  SMBManager::supplyCredentials(SMBAuth("W", "u", "p"), nullptr, 0, username, sizeof username, nullptr, 0);
  EXPECT_STREQ(username, "u");
}

}  // namespace
}  // namespace quorlane
