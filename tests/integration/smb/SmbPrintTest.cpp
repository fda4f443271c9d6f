// Printing to and browsing a real smbd on a loopback port: a printer share
// the test user may print to ("laser"), one refused to it ("locked").

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <thread>

#include "../../connectivity/smb/SmbBrowsing.h"
#include "connectivity/network/SmbConnection.h"
#include "connectivity/senders/SmbJobSender.h"
#include "connectivity/smb/SMBManager.h"
#include "integration/support/PeerProcess.h"
#include "integration/support/SenderHarness.h"
#include "integration/support/SlowLink.h"
#include "integration/support/WallClockWait.h"
#include "integration/support/SmbWarmUp.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/security/PasswordStore.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

constexpr const char* kUser = "qtest";
constexpr const char* kPassword = "pa ss-1";
constexpr const char* kServer = "smb://127.0.0.1";

test::PeerEnvironment* const smbServer = test::PeerEnvironment::add("smbd.sh", {kUser, kPassword});
// A server that lets anyone list its shares, as an office server does, but
// prints only for the user's login.
test::PeerEnvironment* const guestServer = test::PeerEnvironment::add("smbd.sh", {kUser, kPassword, "", "guest"});

// The login form a print job asks with, as the user meets it: each time it
// shows, it is answered with the next login of the list, and once they are
// used up it is cancelled. Records how many pages had been asked for when
// it showed.
class LoginForm {
 public:
  using Login = std::pair<std::string, std::string>;
  LoginForm(std::vector<Login> logins, test::TestPrintManager& manager) : logins_(std::move(logins)) {
    SMBManager::sharedManager().setLoginPrompt([this, &manager](const std::string& title, const std::string&,
                                                                SMBManager::LoginAnswer answer,
                                                                std::function<void()> cancel) {
      titles.push_back(title);
      pagesWhenAsked.push_back(manager.requests.size());
      const size_t next = titles.size() - 1;
      // The user answers later, from the window's loop.
      dispatch::main([this, next, answer = std::move(answer), cancel = std::move(cancel)] {
        if (next < logins_.size()) {
          answer(logins_[next].first, logins_[next].second);
        } else {
          cancel();
        }
      });
    });
  }
  ~LoginForm() { SMBManager::sharedManager().setLoginPrompt(nullptr); }

  std::vector<std::string> titles;
  std::vector<size_t> pagesWhenAsked;

 private:
  std::vector<Login> logins_;
};

// The first login on a server that has just started, before any other
// listing warmed it up, as a user meets a server that was woken for them.
TEST(FreshSmbServer, TheFirstLoginIsAnsweredAndKept) {
  test::PeerProcess* server = smbServer->peer();
  if (!server) GTEST_SKIP() << "no smbd: " << smbServer->error();
  test::ScopedEnv port("QUORLANE_SMB_PORT", std::to_string(server->port()));
  test::ScopedEnv noKeyring("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
  security::PasswordStore::shared().reset();
  auto discover = std::make_shared<SMBDiscover>();
  auto delegate = std::make_shared<test::RecordingSmbDelegate>();
  discover->setDelegate(delegate);
  discover->fetchItemsAtPath(kServer, "QTESTGROUP");
  ASSERT_TRUE(delegate->waitFor(1));
  // The guest is refused and the login asked for.
  auto failure = [&] {
    const auto& answers = delegate->answers();
    return answers.empty() || !answers.back().error ? std::string() : answers.back().error->localizedDescription;
  };
  ASSERT_EQ(delegate->alerts.size(), 1u) << failure();
  auto form = delegate->alerts[0]->alertCtr();
  form->textFields()[0]->setText(kUser);
  form->textFields()[1]->setText(kPassword);
  form->actions()[1]->perform();
  ASSERT_TRUE(delegate->waitFor(2));
  ASSERT_EQ(delegate->answers().size(), 1u);
  EXPECT_TRUE(delegate->answers()[0].items.has_value()) << failure();
  auto stored = SMBManager::sharedManager().storedCredentials();
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->password(), kPassword);
  discover->smbOperationQueue()->waitUntilAllOperationsAreFinished();
  SMBManager::sharedManager().logoutFor(nullptr);
}

class SmbPrintTest : public ::testing::Test {
 protected:
  explicit SmbPrintTest(test::PeerEnvironment* environment = smbServer) : environment_(environment) {}
  void SetUp() override {
    server = environment_->peer();
    if (!server) GTEST_SKIP() << "no smbd: " << environment_->error();
    port = std::make_unique<test::ScopedEnv>("QUORLANE_SMB_PORT", std::to_string(server->port()));
    security::PasswordStore::shared().reset();
    ASSERT_TRUE(warmedUp()) << "smbd takes its port but never answers a listing";
  }
  static bool warmedUp() { return test::smbServerWarmedUp(kServer, kUser, kPassword, "QTESTGROUP"); }
  void TearDown() override {
    // A listing may still free its context after it answered; it must be
    // done before the environment changes back under it.
    if (discover) discover->smbOperationQueue()->waitUntilAllOperationsAreFinished();
    SMBManager::sharedManager().logoutFor(nullptr);
    if (server) {
      for (auto& file : server->files("out")) std::filesystem::remove(file);
    }
  }
  static void logIn(const std::string& password = kPassword) {
    SMBManager::sharedManager().saveUserInfo(kUser, password, "QTESTGROUP");
  }
  // A Windows share printer selected for the job.
  static void shareWorld(test::SenderWorld& world, const std::string& share) {
    world.printer->setType(HXPrinter::kTypeSmb);
    world.printer->setAddress(std::string(kServer) + "/" + share);
  }

  test::PeerEnvironment* environment_;
  test::PeerProcess* server = nullptr;
  std::shared_ptr<SMBDiscover> discover;
  // Keeps the tests off any keyring of the machine: the store falls back to memory.
  test::ScopedEnv noKeyring{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"};
  std::unique_ptr<test::ScopedEnv> port;
};

TEST_F(SmbPrintTest, EveryPageOfEveryCopyArrivesInOnePrintJobByteForByte) {
  logIn();
  test::SenderWorld world("", "", 3);
  shareWorld(world, "laser");
  world.manager->width = 300;
  world.manager->height = 200;
  auto sender = std::make_shared<SmbJobSender>();
  test::startJob(*sender, 2);
  ASSERT_TRUE(world.manager->waitForEnd());
  EXPECT_EQ(world.manager->failure, std::nullopt);

  auto expected = test::expectedJob(*world.manager, 2, 3);
  auto jobs = server->waitForFiles("out", "smbprn", 1, expected.size());
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_TRUE(jobs[0] == std::string(expected.begin(), expected.end())) << "received " << jobs[0].size() << " bytes";
  EXPECT_FALSE(sender->smbConnection()->isOpen());
}

TEST_F(SmbPrintTest, ARefusedShareOrAWrongPasswordFailsTheJobWithAMessage) {
  struct Case {
    std::string share;
    std::string password;
  };
  for (const Case& c : {Case{"locked", kPassword}, Case{"laser", "wrong"}, Case{"nosuchshare", kPassword}}) {
    logIn(c.password);
    test::SenderWorld world("", "");
    shareWorld(world, c.share);
    auto sender = std::make_shared<SmbJobSender>();
    test::startJob(*sender, 1);
    ASSERT_TRUE(world.manager->waitForEnd()) << c.share;
    EXPECT_EQ(world.manager->failure, SmbJobSender::kCannotConnect) << c.share;
    // A wrong login or a missing share is known before any page is
    // rendered; a share the user may not use refuses the finished job.
    if (c.share != "locked") {
      EXPECT_TRUE(world.manager->requests.empty()) << c.share;
    }
  }
  EXPECT_TRUE(server->waitForFiles("out", "smbprn", 0, 0).empty());
}

// A Temp that is a file leaves no room for the job's spool file: the job
// fails saying so, with the folder and why, not as a printer that cannot be
// reached.
TEST_F(SmbPrintTest, ATempThatIsNoFolderFailsTheJobNamingItsFolder) {
  logIn();
  test::TempDir run("smb-spool");
  const auto temp = run.path() / "a file";
  test::writeFile(temp, "not a folder");
  test::ScopedEnv tempSetting("QUORLANE_TEMP", temp.string());
  test::SenderWorld world("", "");
  shareWorld(world, "laser");
  auto sender = std::make_shared<SmbJobSender>();
  test::startJob(*sender, 1);
  ASSERT_TRUE(world.manager->waitForEnd());
  EXPECT_EQ(world.manager->failure,
            "Cannot write the print job file in " + temp.string() + ": " + temp.string() + " is not a folder");
  EXPECT_EQ(test::readFile(temp), "not a folder");
  EXPECT_TRUE(server->waitForFiles("out", "smbprn", 0, 0).empty());
}

// The share prints what it is given and can't take a job back: a job
// cancelled after some pages were converted reaches it not at all, and its
// pages wait in a file only the user can read.
TEST_F(SmbPrintTest, ACancelledJobPrintsNothingOfItsPages) {
  logIn();
  test::SenderWorld world("", "", 2);
  shareWorld(world, "laser");
  auto sender = std::make_shared<SmbJobSender>();
  std::optional<std::filesystem::perms> spoolMode;
  world.manager->onRequest = [&](const auto&) {
    if (world.manager->requests.size() < 3) return;
    if (auto spool = sender->smbConnection()->spoolPath()) spoolMode = std::filesystem::status(*spool).permissions();
    sender->stop();
  };
  test::startJob(*sender, 3);
  ASSERT_TRUE(world.manager->waitForEnd());
  EXPECT_EQ(world.manager->failure, "Stopped");
  EXPECT_EQ(world.library->pages, 2) << "two pages were converted before the cancel";
  EXPECT_EQ(spoolMode, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_FALSE(sender->smbConnection()->isOpen());
  EXPECT_FALSE(sender->smbConnection()->spoolPath());
  // Time for a print job the server had been given to come out.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  EXPECT_TRUE(server->files("out").empty());
  for (const auto& entry : std::filesystem::directory_iterator(Paths::temp())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with("smb-job-")) << entry.path();
  }
}

// Cancel while a share that takes 10 KB a second is given the job: the user
// is told at once, and no more of the job goes than the piece in flight,
// which the server's receive buffer holds. The share prints what it took (no
// print file can be taken back), a part of the page.
TEST_F(SmbPrintTest, ACancelWhileTheShareTakesTheJobSendsNoMoreOfIt) {
  logIn();
  constexpr int kReceiveBuffer = 64 * 1024;
  test::SlowLink link(server->address(), {.bytesPerSecond = 10'000, .receiveBuffer = kReceiveBuffer});
  test::ScopedEnv slow("QUORLANE_SMB_PORT", std::to_string(link.port()));
  test::SenderWorld world("", "");
  shareWorld(world, "laser");
  world.manager->width = 300;
  world.manager->height = 350;  // 315 KB of page
  auto sender = std::make_shared<SmbJobSender>();
  test::startJob(*sender, 1);
  // The login and the listing take a few KB; then the job goes.
  ASSERT_TRUE(test::waitFor([&] { return link.taken() >= 60'000; }, std::chrono::seconds(60)));
  const size_t readBefore = link.taken();
  const auto cancelled = std::chrono::steady_clock::now();
  sender->stop();
  ASSERT_TRUE(world.manager->waitForEnd(std::chrono::seconds(5))) << "Cancel ends the job at once";
  const double toldAfter = std::chrono::duration<double>(std::chrono::steady_clock::now() - cancelled).count();
  EXPECT_EQ(world.manager->failure, "Stopped");
  const auto jobs = server->waitForJobs("out", 1);
  const size_t printed = jobs.empty() ? 0 : jobs.front().size();
  std::printf("the share read %zu bytes before Cancel and %zu in all, printed %zu; \"Stopped\" %.2f s after Cancel\n",
              readBefore, link.taken(), printed, toldAfter);
  EXPECT_LE(link.taken(), readBefore + 2 * kReceiveBuffer + 1'000);
  EXPECT_LT(printed, 300u * 350 * 3 / 2) << "the share printed most of the page";
  EXPECT_FALSE(sender->smbConnection()->isOpen());
}

// The stored login no longer works (another user's, or a password changed
// on the server): the job asks before any page is converted, and the login
// typed prints the job and replaces the stored one, so the screens name it
// and later jobs use it.
TEST_F(SmbPrintTest, ARefusedStoredLoginAsksForOneAndTheOneThatPrintedIsKept) {
  SMBManager::sharedManager().saveUserInfo("olduser", "old", "QTESTGROUP");
  test::SenderWorld world("", "", 2);
  shareWorld(world, "laser");
  LoginForm form({{kUser, "wrong"}, {kUser, kPassword}}, *world.manager);
  auto sender = std::make_shared<SmbJobSender>();
  test::startJob(*sender, 2);
  ASSERT_TRUE(world.manager->waitForEnd(std::chrono::seconds(60)));
  EXPECT_EQ(world.manager->failure, std::nullopt);
  EXPECT_EQ(form.titles, (std::vector<std::string>{"Access denied", "Access denied"})) << "a wrong login asks again";
  EXPECT_EQ(form.pagesWhenAsked, (std::vector<size_t>{0, 0}));

  auto expected = test::expectedJob(*world.manager, 2, 2);
  auto jobs = server->waitForFiles("out", "smbprn", 1, expected.size());
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_TRUE(jobs[0] == std::string(expected.begin(), expected.end())) << "received " << jobs[0].size() << " bytes";
  EXPECT_EQ(SMBManager::sharedManager().getUserAccount(), kUser);
  EXPECT_EQ(SMBManager::sharedManager().storedCredentials()->password(), kPassword);
  EXPECT_EQ(security::PasswordStore::shared().accountsForService("smb").size(), 1u);
}

// Cancel on the login form fails the job saying why; nothing is printed and
// the stored login stays as it was.
TEST_F(SmbPrintTest, ACancelledLoginFailsTheJobAndKeepsTheStoredOne) {
  logIn("wrong");
  test::SenderWorld world("", "");
  shareWorld(world, "laser");
  LoginForm form({}, *world.manager);
  auto sender = std::make_shared<SmbJobSender>();
  test::startJob(*sender, 1);
  ASSERT_TRUE(world.manager->waitForEnd());
  EXPECT_EQ(world.manager->failure, SmbJobSender::kNotLoggedIn);
  EXPECT_EQ(form.titles.size(), 1u);
  EXPECT_TRUE(world.manager->requests.empty());
  EXPECT_EQ(SMBManager::sharedManager().storedCredentials()->password(), "wrong");
  EXPECT_FALSE(sender->smbConnection()->isOpen());
  EXPECT_TRUE(server->waitForFiles("out", "smbprn", 0, 0).empty());
}

// A server that lists its shares to anyone refuses only the finished job:
// the job waits in its spool file for the login, and the one that printed
// is kept.
class GuestListingSmbServer : public SmbPrintTest {
 protected:
  GuestListingSmbServer() : SmbPrintTest(guestServer) {}
};

TEST_F(GuestListingSmbServer, AShareThatPrintsOnlyForALoginAsksForItOnceThePagesAreDone) {
  test::SenderWorld world("", "", 2);
  shareWorld(world, "laser");
  LoginForm form({{kUser, kPassword}}, *world.manager);
  auto sender = std::make_shared<SmbJobSender>();
  test::startJob(*sender, 2);
  ASSERT_TRUE(world.manager->waitForEnd(std::chrono::seconds(60)));
  EXPECT_EQ(world.manager->failure, std::nullopt);
  EXPECT_EQ(form.pagesWhenAsked, std::vector<size_t>{4}) << "asked once, after the two pages of both copies";

  auto expected = test::expectedJob(*world.manager, 2, 2);
  auto jobs = server->waitForFiles("out", "smbprn", 1, expected.size());
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_TRUE(jobs[0] == std::string(expected.begin(), expected.end())) << "received " << jobs[0].size() << " bytes";
  EXPECT_EQ(SMBManager::sharedManager().getUserAccount(), kUser);
  EXPECT_FALSE(sender->smbConnection()->spoolPath());
}

TEST_F(SmbPrintTest, APrinterOfAnotherTypeFailsEvenWhenTheShareOpens) {
  logIn();
  test::SenderWorld world("", "");
  shareWorld(world, "laser");
  world.printer->setType(HXPrinter::kTypeWiFi);
  auto sender = std::make_shared<SmbJobSender>();
  test::startJob(*sender, 1);
  ASSERT_TRUE(world.manager->waitForEnd());
  EXPECT_EQ(world.manager->failure, SmbJobSender::kWrongPrinterType);
  EXPECT_FALSE(sender->smbConnection()->isOpen());
}

TEST_F(SmbPrintTest, AServerListsItsPrinterSharesOnly) {
  logIn();
  discover = std::make_shared<SMBDiscover>();
  auto delegate = std::make_shared<test::RecordingSmbDelegate>();
  discover->setDelegate(delegate);
  discover->fetchItemsAtPath(kServer, "QTESTGROUP");
  ASSERT_TRUE(delegate->waitFor(1));
  auto answer = delegate->answers().at(0);
  ASSERT_TRUE(answer.items) << answer.error->code;
  std::vector<SMBItem> expected{{"smb://127.0.0.1/laser", "laser", SMBItem::kTypePrinterShare, std::nullopt},
                                {"smb://127.0.0.1/locked", "locked", SMBItem::kTypePrinterShare, std::nullopt}};
  EXPECT_EQ(*answer.items, expected) << "IPC$ is left out";
  EXPECT_EQ(answer.path, kServer);
}

TEST_F(SmbPrintTest, AWrongPasswordAsksForALoginAndTheOneThatWorksIsKept) {
  logIn("wrong");
  discover = std::make_shared<SMBDiscover>();
  auto delegate = std::make_shared<test::RecordingSmbDelegate>();
  discover->setDelegate(delegate);
  discover->fetchItemsAtPath(kServer, "QTESTGROUP");
  ASSERT_TRUE(delegate->waitFor(1));
  ASSERT_EQ(delegate->alerts.size(), 1u);
  EXPECT_TRUE(delegate->answers().empty());
  auto alert = delegate->alerts[0];
  EXPECT_EQ(alert->title(), "Access denied");
  // Nothing is tried again until the user answers.
  RunLoop::main().runUntil([] { return false; }, std::chrono::seconds(2));
  EXPECT_EQ(delegate->alerts.size(), 1u);
  EXPECT_TRUE(delegate->answers().empty());

  // Each wrong login asks again, once; the right one still lists the shares:
  // the account is not locked by the tries.
  auto login = [&](const std::string& user, const std::string& password) {
    auto form = delegate->alerts.back()->alertCtr();
    form->textFields()[0]->setText(user);
    form->textFields()[1]->setText(password);
    form->actions()[1]->perform();
  };
  for (size_t attempt = 2; attempt <= 4; ++attempt) {
    login(kUser, "still wrong " + std::to_string(attempt));
    ASSERT_TRUE(delegate->waitFor(attempt));
    RunLoop::main().runUntil([] { return false; }, std::chrono::milliseconds(300));
    ASSERT_EQ(delegate->alerts.size(), attempt) << "one login attempt per answer";
  }
  EXPECT_EQ(SMBManager::sharedManager().storedCredentials()->password(), "wrong") << "a failed login is not kept";

  login(kUser, kPassword);
  ASSERT_TRUE(delegate->waitFor(5));
  ASSERT_EQ(delegate->answers().size(), 1u);
  EXPECT_TRUE(delegate->answers()[0].items.has_value());
  auto stored = SMBManager::sharedManager().storedCredentials();
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->password(), kPassword);
  EXPECT_EQ(stored->workgroup(), "QTESTGROUP");
  EXPECT_FALSE(discover->authenticationAttempt());
}

}  // namespace
}  // namespace quorlane
