/*
 * Tests HXUserProfile's session handling against the OnlineWorld service on a virtual clock.
 * activate() triggers a background login, waits until the provider has no live request, and
 * records in sent_ how many service actions that caused. logIn() does the same with a stored token
 * and requires a person afterwards. The tests check the hourly renewal, and that a refused renewal
 * or a logout clears the person, the token and the internet printers with one status notification.
 * They also check that network failures keep the session and schedule a retry, and that late
 * replies from an earlier session leave a newer one alone.
 */
#include "connectivity/online/HXUserProfile.h"

#include <gtest/gtest.h>

#include "connectivity/online/HXPerson.h"
#include "connectivity/online/OnlineWorld.h"
#include "core/util/XmlElement.h"
#include "integration/support/WallClockWait.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"

namespace quorlane::test {
namespace {

using namespace std::chrono_literals;

class HXUserProfileTest : public OnlineWorld {
 protected:
  void SetUp() override {
    OnlineWorld::SetUp();
    // Counts status-change notifications for the fixture's lifetime; tests reset statusChanges_
    // after logIn so that only later changes are counted.
    observer_ = NotificationCenter::defaultCenter().addObserver(HXUserProfile::kStatusChangedNotification, nullptr,
                                                                [this](const Notification&) { ++statusChanges_; });
  }

  // Activates the application and waits until the service has answered,
  // with the clock standing, so the times the profile sets are exact.
  void activate() {
    size_t before = fakeService().actions().size();
    profile_->attemptBackgroundLogin();
    // Waiting on live requests rather than on a callback also covers activations that send nothing
    // at all.
    waitFor([&] { return provider_->liveRequestCount() == 0; }, 10s);
    // Number of new service actions this activation caused; 0 or 1 in the tests below.
    sent_ = fakeService().actions().size() - before;
  }

  void logIn() {
    scope_.get().settings->setServerToken(std::string(FakeOnlineService::kToken));
    activate();
    ASSERT_TRUE(profile_->person());
  }

  size_t inetPrinters() {
    size_t count = 0;
    // The bool comparison adds one for each printer of the internet type.
    for (auto& p : scope_.get().printerList->printers()) count += p->type() == HXPrinter::kTypeInet;
    return count;
  }

  // Time moves only through RunLoop::main().advanceClock, which makes the intervals checked below
  // exact.
  ScopedVirtualClock clock_;
  NotificationCenter::Observer observer_;
  int statusChanges_ = 0;
  size_t sent_ = 0;
};

TEST_F(HXUserProfileTest, TokenIsRenewedAtTheFirstActivationAndThenHourly) {
  activate();
  EXPECT_EQ(sent_, 0u) << "no token, no login";
  logIn();
  EXPECT_EQ(sent_, 1u);
  EXPECT_EQ(inetPrinters(), 1u);
  // 3599 s after the login is one second short of the hour, so the activation sends nothing; one
  // more second reaches 3600 s, and the next activation logs in again.
  RunLoop::main().advanceClock(3599s);
  activate();
  EXPECT_EQ(sent_, 0u);
  RunLoop::main().advanceClock(1s);
  activate();
  EXPECT_EQ(sent_, 1u);
  // The renewal logs in with the stored token.
  EXPECT_EQ(fakeService().lastData("Login")->childText("token"), FakeOnlineService::kToken);
}

TEST_F(HXUserProfileTest, ARefusedRenewalEndsTheSessionLocally) {
  logIn();
  statusChanges_ = 0;
  // A full hour passes, so the next activation renews the session.
  RunLoop::main().advanceClock(3600s);
  fakeService().refuse("Login", "Token expired");
  activate();
  EXPECT_EQ(profile_->person(), nullptr);
  EXPECT_EQ(scope_.get().settings->serverToken(), std::nullopt);
  EXPECT_EQ(inetPrinters(), 0u);
  // Exactly one status change for the local sign-out.
  EXPECT_EQ(statusChanges_, 1);
  EXPECT_EQ(fakeService().actions().back(), "Login") << "the service is not told";
}

TEST_F(HXUserProfileTest, ANetworkFailureKeepsTheSessionAndRetriesSoon) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
  } cases[] = {
      {"dropped connection", [] { fakeService().hangUp("Login"); }},
      {"unreadable reply", [] { fakeService().malform("Login"); }},
  };
  logIn();
  // Cases run in sequence on one session; each one advances an hour so that a renewal is due again
  // after the previous case's retry.
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunLoop::main().advanceClock(3600s);
    c.arrange();
    activate();
    EXPECT_TRUE(profile_->person());
    EXPECT_EQ(scope_.get().settings->serverToken(), FakeOnlineService::kToken);
    EXPECT_EQ(inetPrinters(), 1u);
    ASSERT_TRUE(profile_->nextCheck());
    // The next check is kRetryInterval after now rather than an hour; the comparison is exact
    // because the clock stood still during the reply.
    EXPECT_EQ(*profile_->nextCheck(), Clock::current().now() + HXUserProfile::kRetryInterval);
    // reset clears the hang-up or malform so the next case starts without it.
    fakeService().reset();
  }
}

TEST_F(HXUserProfileTest, ALateRefusalOfASignedOutSessionLeavesTheNextOneAlone) {
  logIn();
  fakeService().refuse("Logout", "Unknown session");
  // The refusal comes once the next session has begun.
  fakeService().hold("Logout");
  profile_->logout();
  // A token is stored again and a new session is started while the Logout is still held.
  scope_.get().settings->setServerToken(std::string(FakeOnlineService::kToken));
  profile_->attemptBackgroundLogin();
  ASSERT_TRUE(waitFor([&] { return profile_->person() != nullptr; }, 10s));
  // Releasing the held Logout delivers its refusal after the new session has begun; the asserts
  // below require that refusal to change nothing.
  fakeService().release("Logout");
  ASSERT_TRUE(waitFor([&] { return provider_->liveRequestCount() == 0; }, 10s));
  EXPECT_TRUE(profile_->person());
  EXPECT_EQ(scope_.get().settings->serverToken(), FakeOnlineService::kToken);
  EXPECT_EQ(inetPrinters(), 1u);
}

// The stored token's renewal at launch is under way when the user logs in
// with the password; its refusal, which comes after, ends nothing: the new
// session, its token and its favourites stand.
TEST_F(HXUserProfileTest, ALateRefusalOfTheStoredTokenLeavesALoginSinceAlone) {
  scope_.get().settings->setServerToken(std::string("tok-expired"));
  // Holds the next Login, the renewal of the stored token, so that the password login overtakes
  // it.
  fakeService().holdNext("Login");
  profile_->attemptBackgroundLogin();
  // Waits until the held Login has reached the service before the password login starts.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return fakeService().actions().size() == 1; }, 10s));
  auto form = std::make_shared<RecordingDelegate>();
  provider_->startLogin(form, std::string(FakeOnlineService::kLogin), std::string(FakeOnlineService::kPassword));
  ASSERT_TRUE(form->waitForCalls());
  ASSERT_TRUE(profile_->person());
  fakeService().release();
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return provider_->liveRequestCount() == 0; }, 10s));
  // Two Logins: the held token renewal first, then the password login, which is the last one
  // recorded.
  EXPECT_EQ(fakeService().actions(), (std::vector<std::string>{"Login", "Login"}));
  EXPECT_EQ(fakeService().lastData("Login")->childText("login"), FakeOnlineService::kLogin);
  EXPECT_TRUE(profile_->person()) << "the refusal was of the token the login replaced";
  EXPECT_EQ(scope_.get().settings->serverToken(), FakeOnlineService::kToken);
  EXPECT_EQ(inetPrinters(), 1u);
}

TEST_F(HXUserProfileTest, LogoutClearsAtOnceAndTellsTheService) {
  logIn();
  statusChanges_ = 0;
  profile_->logout();
  EXPECT_EQ(profile_->person(), nullptr);
  EXPECT_EQ(scope_.get().settings->serverToken(), std::nullopt);
  // Logout also clears the scheduled check.
  EXPECT_EQ(profile_->nextCheck(), std::nullopt);
  EXPECT_EQ(inetPrinters(), 0u);
  EXPECT_EQ(statusChanges_, 1);
  RunLoop::main().runUntil([&] { return provider_->liveRequestCount() == 0; }, 10s);
  EXPECT_EQ(fakeService().actions().back(), "Logout");
  EXPECT_EQ(fakeService().lastData("Logout")->childText("token"), FakeOnlineService::kToken);
  EXPECT_FALSE(fakeService().lastData("Logout")->hasAttribute("xmlns"));
}

TEST_F(HXUserProfileTest, LogoffKeepsTheTokenAndNeedsOne) {
  profile_->logoff();
  // Without a person or a token, logoff sends no request.
  EXPECT_EQ(provider_->liveRequestCount(), 0u);
  logIn();
  profile_->logoff();
  RunLoop::main().runUntil([&] { return provider_->liveRequestCount() == 0; }, 10s);
  EXPECT_EQ(fakeService().actions().back(), "Logoff");
  // Unlike logout, logoff leaves both the token and the person in place.
  EXPECT_EQ(scope_.get().settings->serverToken(), FakeOnlineService::kToken);
  EXPECT_TRUE(profile_->person());
}

TEST(HXPersonTest, ReadsTheUserElementAndWritesItBack) {
  auto user = XmlElement::elementWithData(std::string("<user><mail>m@x.test</mail><nick>n</nick></user>"));
  auto person = HXPerson::initWithXml(*user);
  // A user element without a server id reads as 0, and a missing login reads as nullopt.
  EXPECT_EQ(person->serverId(), 0);
  EXPECT_EQ(person->mail(), "m@x.test");
  EXPECT_EQ(person->login(), std::nullopt);
  // Writing back emits the fields in the order mail, login, nick, name, with empty elements for
  // the absent login and name.
  EXPECT_EQ(person->getXml("user")->outerXml(),
            "<user><mail>m@x.test</mail><login/><nick>n</nick><name/></user>");
}

}  // namespace
}  // namespace quorlane::test
