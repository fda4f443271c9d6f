/*
 * Tests for Settings, which keeps its values in a keyed archive named settings.archive in the
 * folder given by QUORLANE_DOCUMENTS, and sends the IMAP password and the server token to the
 * shared PasswordStore instead. The fixture points that variable at a new temporary Documents
 * folder. It also points the session bus at a path that does not exist, so the store falls back to
 * memory. SetUp and TearDown reset that shared store and the logger, so every test starts with no
 * secrets and a fresh capturing sink. Helpers plant raw archives before a Settings is built,
 * decode the file back into a dictionary, and find copies of a bad file that were moved aside.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/Globals.h"
#include "core/settings/Settings.h"
#include "platform/foundation/archive/KeyedArchiver.h"
#include "platform/foundation/archive/KeyedUnarchiver.h"
#include "platform/security/PasswordStore.h"
#include "support/CapturingLogSink.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // No Secret Service here: the password store keeps secrets in memory.
    security::PasswordStore::shared().reset();
    // The captured lines let tests check both the messages that must appear and that no secret
    // text ever reaches the log.
    sink_ = test::CapturingLogSink::install();
  }
  void TearDown() override {
    // The store is shared by the whole process, so without this reset a secret set in one test
    // would be read by the next.
    security::PasswordStore::shared().reset();
    Logger::shared().removeAllSinks();
  }

  // The one path every helper and assertion uses for the archive.
  std::filesystem::path file() const { return documents_ / "settings.archive"; }
  std::string fileText() const { return test::readFile(file()); }
  // Encodes the dictionary as the archive's root, the way a stored file is, so a test can plant
  // old or malformed content before constructing Settings; the folder is created first because the
  // temp dir starts empty.
  void writeArchive(const ValueDict& store) {
    std::filesystem::create_directories(documents_);
    auto bytes = *KeyedArchiver::archivedDataWithRootValue(Value(store));
    test::writeFile(file(), std::string(bytes.begin(), bytes.end()));
  }
  ValueDict storedDictionary() const {
    auto text = fileText();
    auto root = KeyedUnarchiver::unarchivedValueWithData(Bytes(text.begin(), text.end()));
    // An absent root or a root that is not a dictionary yields an empty dictionary, so comparisons
    // fail as mismatches instead of dereferencing nothing.
    return root && root->dict() ? *root->dict() : ValueDict{};
  }
  std::vector<std::filesystem::path> movedAside() const {
    std::vector<std::filesystem::path> out;
    for (const auto& entry : std::filesystem::directory_iterator(documents_)) {
      // rfind with position 0 only matches at the start, making this a prefix test for moved-aside
      // files.
      if (entry.path().filename().string().rfind("settings.archive.bad-", 0) == 0) out.push_back(entry.path());
    }
    return out;
  }

  test::TempDir dir_;
  // Members initialise in declaration order: dir_ must come before documents_, which is built from
  // it, and documents_ before the ScopedEnv that exports it.
  std::filesystem::path documents_ = dir_ / "Documents";
  test::ScopedEnv documentsEnv_{"QUORLANE_DOCUMENTS", documents_.string()};
  // The bus address leads nowhere, so no real Secret Service can be reached and secrets stay in
  // memory.
  test::ScopedEnv bus_{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quorlane-test-bus"};
  std::shared_ptr<test::CapturingLogSink> sink_;
};

TEST_F(SettingsTest, AFreshInstallationReadsTheDefaults) {
  Settings settings;
  EXPECT_TRUE(settings.gallerySortAZ());
  EXPECT_TRUE(settings.enableFBPromo());
  EXPECT_FALSE(settings.displayedEmailHint() || settings.displayedWizardPrompt() || settings.displayedWelcome() ||
               settings.displayedKorvellinRating());
  EXPECT_EQ(settings.imapPort(), 143);
  EXPECT_EQ(settings.imapSecurity(), 0);
  EXPECT_EQ(settings.hxServer(), Settings::kDefaultHxServer);
  EXPECT_EQ(settings.qfbServer(), Settings::kDefaultQfbServer);
  EXPECT_FALSE(settings.lastRatedVersion() || settings.imapHost() || settings.imapPassword() ||
               settings.serverToken() || settings.selectedPrinterId() || settings.googleAccessToken());
  EXPECT_FALSE(settings.webFavorites() || settings.windowsLogins() || settings.promoRequestDate() ||
               settings.facebookImage());
  // Only getters ran above, so the archive must still be absent.
  EXPECT_FALSE(std::filesystem::exists(file())) << "reading never writes";
}

// The inner scope destroys the first instance before the second is built, so the second can only
// see what the first put on disk.
TEST_F(SettingsTest, ValuesSurviveARelaunchAndTheNullMarkerIsNotTheDefault) {
  {
    Settings first;
    first.setGallerySortAZ(false);
    first.setImapPort(993);
    first.setImapHost("imap.example.test");
    first.setPromoRequestDate(Date{1000.5});
    first.setWebFavorites(ValueArray{ValueArray{"http://a.test/", "A"}});
    first.setFacebookImage(Bytes{0x89, 'P', 'N', 'G'});
    // A memory-only value; the relaunched instance must read it as none.
    first.setGoogleAccessToken("memory only");
    first.setQfbServer("print.example.test");
    // Storing an empty Value writes an explicit null marker, which differs from an absent key:
    // reads give NO or none instead of the default.
    first.setNullableObject(Value(), "enableFBPromo");
    first.setNullableObject(Value(), "imapSecurity");
    first.setNullableObject(Value(), "hxServer");
  }
  Settings second;
  EXPECT_FALSE(second.gallerySortAZ());
  EXPECT_EQ(second.imapPort(), 993);
  EXPECT_EQ(second.imapHost(), "imap.example.test");
  EXPECT_EQ(second.promoRequestDate(), Date{1000.5});
  EXPECT_EQ(second.webFavorites(), (ValueArray{ValueArray{"http://a.test/", "A"}}));
  EXPECT_EQ(second.facebookImage(), (Bytes{0x89, 'P', 'N', 'G'}));
  EXPECT_FALSE(second.googleAccessToken());
  EXPECT_EQ(second.qfbServer(), "print.example.test");
  EXPECT_FALSE(second.enableFBPromo()) << "null marker reads NO, not the default YES";
  // The stored null comes back even though a default of 7 is offered, so the marker counts as
  // present.
  EXPECT_EQ(second.objectForKey("enableFBPromo", 7), Value());
  EXPECT_FALSE(second.hxServer()) << "null marker reads none, not the default host";

  // Zero and nullopt remove the key: imapPort falls back to 143 and qfbServer to the default host,
  // while the null marker for imapSecurity stays in the file.
  second.setImapPort(0);
  second.setQfbServer(std::nullopt);
  EXPECT_EQ(second.imapPort(), 143);
  EXPECT_EQ(second.qfbServer(), Settings::kDefaultQfbServer);
  auto stored = storedDictionary();
  EXPECT_FALSE(stored.count("imapPort"));
  EXPECT_FALSE(stored.count("qfbServer"));
  EXPECT_EQ(stored.at("imapSecurity"), Value());

  struct stat info {};
  ASSERT_EQ(stat(file().c_str(), &info), 0);
  // The mask keeps only the permission bits; 0600 allows owner read and write and nothing else.
  EXPECT_EQ(info.st_mode & 0777, 0600u) << "the file holds account tokens";
}

TEST_F(SettingsTest, ValuesOfTheWrongTypeReadAsNone) {
  // Every key holds a value of another type: the strings are not parsed, 1 << 40 is not taken as
  // the security setting, yet the double 2.5 still reads as a true boolean.
  writeArchive({{"gallerySortAZ", "YES"}, {"imapPort", "993"}, {"imapSecurity", int64_t{1} << 40},
                {"imapHost", 5}, {"webHistory", "not a list"}, {"displayedWelcome", 2.5}});
  Settings settings;
  EXPECT_FALSE(settings.gallerySortAZ());
  EXPECT_EQ(settings.imapPort(), 0);
  EXPECT_EQ(settings.imapSecurity(), 0);
  EXPECT_FALSE(settings.imapHost());
  EXPECT_FALSE(settings.webHistory());
  EXPECT_TRUE(settings.displayedWelcome());
}

// Without a Secret Service (as here) the secrets of an older file stay in it
// until a store keeps them, and are read meanwhile; a new value or a sign-out
// takes the file's copy away, so it never comes back at the next start.
TEST_F(SettingsTest, ThePasswordAndTheSessionTokenLiveInThePasswordStoreAndNeverInTheFileOrLog) {
  // An older file that still holds both secrets in plain text next to a normal key.
  const ValueDict old = {{"imapHost", "imap.example.test"}, {"imapPassword", "old-s3cret"}, {"serverToken", "tok-s3cret"}};
  writeArchive(old);
  {
    Settings settings;
    EXPECT_EQ(settings.imapPassword(), "old-s3cret") << "read from an old file";
    EXPECT_EQ(settings.serverToken(), "tok-s3cret") << "read from an old file";
    // Reading the secrets must not rewrite the file.
    EXPECT_EQ(storedDictionary(), old) << "kept there until a store keeps it";
    settings.setImapPassword("new-s3cret");
    settings.setServerToken(std::nullopt);
    EXPECT_EQ(settings.imapPassword(), "new-s3cret");
    EXPECT_FALSE(settings.serverToken()) << "logging off forgets the token";
    // The new password goes to the store and the sign-out removes the token, so both secret keys
    // leave the file together while imapHost stays.
    EXPECT_EQ(storedDictionary(), (ValueDict{{"imapHost", "imap.example.test"}})) << "the rest stays as it was";
    settings.setServerToken("tok2-s3cret");
    // This forces another file write after a token is stored again; the file text must still
    // contain no secret.
    settings.setImapPort(993);
    EXPECT_EQ(settings.serverToken(), "tok2-s3cret");
    EXPECT_EQ(fileText().find("s3cret"), std::string::npos);
  }
  for (const auto& line : sink_->texts()) EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
  EXPECT_TRUE(sink_->contains("passwords are kept in memory for this run only"));

  // ScopedGlobals installs a globals object for this scope; the static resetImapSettings acts on
  // the settings held there.
  ScopedGlobals scoped;
  scoped.get().settings = std::make_shared<Settings>();
  scoped.get().settings->setImapUsername("user");
  Settings::resetImapSettings();
  EXPECT_FALSE(scoped.get().settings->imapPassword());
  auto stored = storedDictionary();
  // imapSecurity is written back as 0 instead of being removed, unlike the other IMAP keys.
  EXPECT_EQ(stored.at("imapSecurity"), Value(0));
  for (const char* key : {"imapHost", "imapPort", "imapUsername", "imapPassword"}) EXPECT_FALSE(stored.count(key)) << key;
}

TEST_F(SettingsTest, AnUnreadableFileIsMovedAsideAndTheStoreStartsEmpty) {
  auto good = *KeyedArchiver::archivedDataWithRootValue(Value(ValueDict{{"imapHost", "h"}, {"gallerySortAZ", false}}));
  const std::pair<const char*, std::string> files[] = {
      {"garbage", "not an archive at all"},
      {"truncated", std::string(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() - 10))},
      {"no dictionary", [] {
         // A readable archive whose root is an array, which Settings must reject because it
         // expects a dictionary.
         auto b = *KeyedArchiver::archivedDataWithRootValue(Value(ValueArray{1, 2}));
         return std::string(b.begin(), b.end());
       }()},
  };
  for (const auto& [name, content] : files) {
    // Each case gets an empty folder, so movedAside finds exactly one file.
    std::filesystem::remove_all(documents_);
    std::filesystem::create_directories(documents_);
    test::writeFile(file(), content);
    Settings settings;
    EXPECT_TRUE(settings.gallerySortAZ()) << name;
    EXPECT_FALSE(settings.imapHost()) << name;
    auto aside = movedAside();
    ASSERT_EQ(aside.size(), 1u) << name;
    EXPECT_EQ(test::readFile(aside[0]), content) << name;
    settings.setDisplayedWelcome(true);
    // The first write creates a new archive and leaves the moved-aside file as it was.
    EXPECT_EQ(test::readFile(movedAside()[0]), content) << "the first write keeps the bad file";
    EXPECT_EQ(storedDictionary().at("displayedWelcome"), Value(true));
  }
  EXPECT_TRUE(sink_->contains("Settings could not be read"));
}

TEST_F(SettingsTest, AFailedWriteIsToldAndTheValueKeptInMemory) {
  // A regular file named blocker makes creating blocker/Documents fail, so every save fails.
  test::writeFile(dir_ / "blocker", "a file where the folder should be");
  // This inner ScopedEnv overrides the fixture's value for the rest of this test only.
  test::ScopedEnv blocked("QUORLANE_DOCUMENTS", (dir_ / "blocker" / "Documents").string());
  Settings settings;
  settings.setImapHost("imap.example.test");
  EXPECT_EQ(settings.imapHost(), "imap.example.test");
  // The failure message names the group of settings being saved, here the mail account.
  EXPECT_TRUE(sink_->contains("Failed to save settings (the mail account): "));
  // The same value set again once the folder can be made is written: the
  // file was behind.
  std::filesystem::remove(dir_ / "blocker");
  settings.setImapHost("imap.example.test");
  // A fresh instance reads only from disk, so this shows the repeated value was written.
  EXPECT_EQ(Settings().imapHost(), "imap.example.test");
}

}  // namespace
}  // namespace quorlane
