// Walking the SMB network with a scripted network in place of NetBIOS
// browsing: the three levels, the login prompt, and printer records.

#include <gtest/gtest.h>

#include <thread>

#include "SmbBrowsing.h"
#include "connectivity/smb/SMBManager.h"
#include "core/Globals.h"
#include "platform/security/PasswordStore.h"
#include "platform/ui/AlertController.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

using Entry = SMBDirectoryReader::Entry;

// Each test gets a fresh scripted network, a browser built on that network and a recording
// delegate. Members are built in declaration order, so noKeyring points the session bus at a path
// that does not exist before the network, browser and delegate are made.
class SMBDiscoverTest : public ::testing::Test {
 protected:
  // Builds the table the browser walks. The root lists two workgroups. HOME lists two servers, one
  // of whose names holds '@' and ':'. SRV mixes printer, file and IPC shares. EMPTY has only a
  // file share. LOCKED wants bob/pw, and BROKEN fails outright.
  void SetUp() override {
    security::PasswordStore::shared().reset();
    network->add("smb://", {{SMBDirectoryReader::kWorkgroup, "HOME"}, {SMBDirectoryReader::kWorkgroup, "A/B"}});
    network->add("smb://HOME", {{SMBDirectoryReader::kServer, "SRV"}, {SMBDirectoryReader::kServer, "evil@host:1"}});
    network->add("smb://SRV", {{SMBDirectoryReader::kPrinterShare, "Laser"},
                               {SMBDirectoryReader::kFileShare, "Public"},
                               {SMBDirectoryReader::kIpcShare, "IPC$"},
                               {SMBDirectoryReader::kPrinterShare, "Color#2"}});
    // The only share here is a file share, so after the printer-only filter the listing is an
    // empty list.
    network->add("smb://EMPTY", {{SMBDirectoryReader::kFileShare, "Public"}});
    // Until the context carries bob/pw, this path answers EACCES, which is what starts the login
    // prompt.
    network->lock("smb://LOCKED", {{SMBDirectoryReader::kPrinterShare, "Secret"}}, "bob", "pw");
    network->fail("smb://BROKEN", EINVAL);
    discover->setDelegate(delegate);
  }
  // A test may already have released the browser, as the mid-listing test does, so the null check
  // is needed.
  void TearDown() override {
    // A listing may still free its context after it answered; it must be
    // done before the environment changes back under it.
    if (discover) discover->smbOperationQueue()->waitUntilAllOperationsAreFinished();
    // Drops any login a test stored, so that it cannot open LOCKED in the next test.
    security::PasswordStore::shared().reset();
  }

  // waitFor counts answers and alerts together, so the target adds the alerts so far. For example,
  // with 1 answer and 2 alerts it waits for 4. An empty result means either that no new answer
  // came or that the new answer is an error; callers look at answers() to tell these apart from an
  // empty list.
  std::vector<SMBItem> browse(const std::optional<std::string>& path, const std::optional<std::string>& workgroup) {
    size_t before = delegate->answers().size();
    discover->fetchItemsAtPath(path, workgroup);
    EXPECT_TRUE(delegate->waitFor(before + delegate->alerts.size() + 1));
    auto answers = delegate->answers();
    if (answers.size() <= before || !answers.back().items) return {};
    return *answers.back().items;
  }
  // Answers the latest login form.
  void logIn(const std::string& user, const std::string& password) {
    // Field 0 takes the user and field 1 the password. The form's second action is the one that
    // sends them.
    auto form = delegate->alerts.back()->alertCtr();
    form->textFields()[0]->setText(user);
    form->textFields()[1]->setText(password);
    form->actions()[1]->perform();
  }

  test::ScopedEnv noKeyring{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"};
  std::shared_ptr<test::ScriptedNetwork> network = std::make_shared<test::ScriptedNetwork>();
  std::shared_ptr<SMBDiscover> discover = std::make_shared<SMBDiscover>(network);
  std::shared_ptr<test::RecordingSmbDelegate> delegate = std::make_shared<test::RecordingSmbDelegate>();
};

// Walks root, then workgroup, then server. Workgroup items carry no workgroup, server items carry
// the one they were listed in, and share items carry none.
TEST_F(SMBDiscoverTest, TheThreeLevelsLeadToPrinterSharesOnly) {
  EXPECT_EQ(browse(std::nullopt, std::nullopt),
            (std::vector<SMBItem>{{"smb://", "HOME", SMBItem::kTypeWorkgroup, std::nullopt},
                                  {"smb://", "A/B", SMBItem::kTypeWorkgroup, std::nullopt}}));
  EXPECT_EQ(delegate->answers().back().path, "smb://");

  // Server names from the network are escaped, so none can name another host.
  EXPECT_EQ(browse("smb://HOME", "HOME"),
            (std::vector<SMBItem>{{"smb://SRV", "SRV", SMBItem::kTypeServer, "HOME"},
                                  {"smb://evil%40host%3A1", "evil@host:1", SMBItem::kTypeServer, "HOME"}}));

  // Only the two printer shares come back, in table order. "Public" and "IPC$" are dropped, and
  // '#' is escaped to %23.
  EXPECT_EQ(browse("smb://SRV", "HOME"),
            (std::vector<SMBItem>{{"smb://SRV/Laser", "Laser", SMBItem::kTypePrinterShare, std::nullopt},
                                  {"smb://SRV/Color%232", "Color#2", SMBItem::kTypePrinterShare, std::nullopt}}));
  EXPECT_EQ(browse("smb://EMPTY", "HOME"), std::vector<SMBItem>{});
  // One answer for each of the four browses; EMPTY still answered.
  EXPECT_EQ(delegate->answers().size(), 4u);
  EXPECT_TRUE(delegate->answers().back().items) << "an empty server is an empty list, not a failure";
}

TEST_F(SMBDiscoverTest, AListingKeepsAtMostItsBoundOfEntries) {
  const size_t bound = SMBDirectoryReader::kMaxEntries;
  for (size_t count : {bound, bound + 1, bound * 3}) {
    SCOPED_TRACE(count);
    std::vector<Entry> shares;
    for (size_t n = 0; n < count; ++n) shares.push_back({SMBDirectoryReader::kPrinterShare, "P" + std::to_string(n)});
    network->add("smb://MANY", std::move(shares));
    auto items = browse("smb://MANY", "HOME");
    ASSERT_EQ(items.size(), bound);
    EXPECT_EQ(items.back().name(), "P" + std::to_string(bound - 1));
  }
}

TEST_F(SMBDiscoverTest, EveryFailedListingIsReported) {
  // BROKEN carries its scripted EINVAL. NOWHERE is not in the table, so the network answers
  // ENOENT.
  for (auto [path, code] : {std::pair<std::string, int>{"smb://BROKEN", EINVAL}, {"smb://NOWHERE", ENOENT}}) {
    browse(path, std::nullopt);
    auto answer = delegate->answers().back();
    ASSERT_TRUE(answer.error) << path;
    EXPECT_EQ(answer.error->domain, "POSIX");
    EXPECT_EQ(answer.error->code, code);
    EXPECT_EQ(answer.path, path);
  }
  // Only a refused login prompts; other errors never raise a login form.
  EXPECT_TRUE(delegate->alerts.empty());
}

// The wait targets count answers plus alerts. First the prompt makes 1. The wrong password brings
// a second prompt, making 2. The right one brings the listing, making 3.
TEST_F(SMBDiscoverTest, ARefusedLoginAsksUntilOneWorksAndKeepsOnlyThatOne) {
  discover->fetchItemsAtPath("smb://LOCKED", std::nullopt);
  ASSERT_TRUE(delegate->waitFor(1));
  ASSERT_EQ(delegate->alerts.size(), 1u);
  // Reports true once the browser has had to ask for a login.
  EXPECT_TRUE(discover->authenticationAttempt());
  EXPECT_EQ(delegate->alerts[0]->alertCtr()->message(), "Please enter your login and password from domain");

  logIn("bob", "nope");
  ASSERT_TRUE(delegate->waitFor(2));
  EXPECT_EQ(delegate->alerts.size(), 2u);
  // A login is stored only after the server accepted it.
  EXPECT_FALSE(SMBManager::sharedManager().storedCredentials()) << "credentials that never worked are not kept";

  logIn("bob", "pw");
  ASSERT_TRUE(delegate->waitFor(3));
  ASSERT_EQ(delegate->answers().size(), 1u);
  EXPECT_EQ(delegate->answers()[0].items->at(0).name(), "Secret");
  auto stored = SMBManager::sharedManager().storedCredentials();
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->username(), "bob");
  // No workgroup was typed, so the stored login gets "WORKGROUP".
  EXPECT_EQ(stored->workgroup(), "WORKGROUP") << "the default workgroup goes with the login";
  EXPECT_EQ(discover->getConnectedUsername(), "bob");

  // Later listings run with the stored login and store nothing again.
  security::PasswordStore::shared().setPassword("pw", "smb", "bob-WORKGROUP", {{"username", "bob"}});
  // Here browse waits for 1 + 2 + 1 = 4: one more answer on top of the two alerts and the first
  // answer.
  browse("smb://LOCKED", std::nullopt);
  EXPECT_TRUE(delegate->answers().back().items);
  discover->logout();
  // After logout the browser names the guest account again.
  EXPECT_EQ(discover->getConnectedUsername(), "guest");
}

// Selecting a share builds the printer without any listing. The public id is the address, then
// '/', then the name.
TEST_F(SMBDiscoverTest, OnlyAPrinterShareBecomesAPrinter) {
  discover->userSelectPrinter({"smb://SRV/Laser", "Laser", SMBItem::kTypePrinterShare, std::nullopt});
  ASSERT_EQ(delegate->printers.size(), 1u);
  auto printer = delegate->printers[0];
  EXPECT_EQ(printer->type(), HXPrinter::kTypeSmb);
  EXPECT_EQ(printer->address(), "smb://SRV/Laser");
  EXPECT_EQ(printer->publicId(), "smb://SRV/Laser/Laser");
  EXPECT_EQ(printer->title(), "Laser");
  EXPECT_EQ(printer->protocol(), "_pdl-datastream._tcp.");
  EXPECT_EQ(printer->resourcePath(), std::nullopt);
  EXPECT_TRUE(printer->online());
  EXPECT_TRUE(printer->driver().has_value());

  // A server item is not a printer share, so selection fails with code 20 in "com.smb.error".
  discover->userSelectPrinter({"smb://SRV", "SRV", SMBItem::kTypeServer, "HOME"});
  ASSERT_EQ(delegate->selectFailures.size(), 1u);
  EXPECT_EQ(delegate->selectFailures[0].domain, "com.smb.error");
  EXPECT_EQ(delegate->selectFailures[0].code, 20);
  EXPECT_EQ(delegate->selectFailures[0].localizedDescription,
            "SMB discover could not configure the printer from the incoming item.");
}

// The first listing blocks in beforeList, and the second waits behind it on the browser's queue.
// The test then drops its only reference and opens the gate.
TEST_F(SMBDiscoverTest, ABrowserReleasedMidListingEndsThatListingAndDropsTheQueuedOnes) {
  std::promise<void> entered, gate;
  auto opened = gate.get_future().share();
  // The shared future is copied in, so the lambda holds its own handle on the gate.
  network->beforeList = [&entered, opened] {
    entered.set_value();
    opened.wait();
  };
  discover->fetchItemsAtPath("smb://SRV", std::nullopt);
  discover->fetchItemsAtPath("smb://HOME", std::nullopt);
  entered.get_future().wait();
  std::weak_ptr<SMBDiscover> weak = discover;
  discover.reset();
  gate.set_value();
  // The running listing ends on the queue's thread, which drops the last
  // reference to the browser there.
  for (int i = 0; i < 500 && !weak.expired(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(weak.expired());
  // Gives a wrongly kept queued listing time to run, so that visited() would show it.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(network->visited(), std::vector<std::string>{"smb://SRV"});
}

}  // namespace
}  // namespace quorlane
