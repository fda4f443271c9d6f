// A kept Google sign-in whose renewal the token endpoint refuses (503), on
// every screen of the account, in the whole program: a first run signs in
// on the stand-in's page and keeps the sign-in in the session's keyring; a
// second run opens the screen from the first screen while renewals are
// refused. The user is told once, the screen shows "Sign in with Google"
// and nothing of the account, and the service is asked nothing without a
// token.

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "KeyringLookup.h"
#include "integration/signin/ScriptedCloudRun.h"
#include "platform/kits/signin/GoogleSignIn.h"
#include "platform/security/PasswordStore.h"

namespace quorlane {
namespace {

using namespace std::chrono_literals;

enum class Service { Google, CloudPrint };

struct Screen {
  const char* name;
  // The lines that open the screen from the first screen.
  std::string open;
  // What the signed-in screen lists.
  std::string listed;
  // The error alert's one button.
  std::string ok;
  // Where its requests go.
  Service service;
  std::string prefix;
};

const Screen kScreens[] = {
    {"Drive", "tap \"Cloud services\"\nwait 1\ntap \"Google Drive\"\nwait 1\n", "Report.pdf", "Ok", Service::Google,
     "/drive/"},
    {"Gmail", "tap \"Gmail\"\nwait 1\n", "Receipts", "Ok", Service::Google, "/gmail/"},
    {"Printers", "tap \"Printers\"\nwait 1\ntap \"Google Cloud Print\"\nwait 1\n", "Home Inkjet", "Cancel",
     Service::CloudPrint, "/cloudprint/"},
};

void PrintTo(const Screen& screen, std::ostream* out) { *out << screen.name; }

class GoogleRenewalRefused : public test::ScriptedCloudRun, public ::testing::WithParamInterface<Screen> {
 protected:
  void SetUp() override {
    secretsInMemory = false;
    // Nothing kept by an earlier test: the first run's sign-in is the one.
    security::PasswordStore::shared().deletePasswordForService(kits::GoogleSignIn::kPasswordService, account());
    ScriptedCloudRun::SetUp();
  }

  static std::string account() { return kits::GoogleSignIn::sharedInstance().clientId(); }

  std::vector<test::FakeHttpRequest> requestsOf(Service service) const {
    return service == Service::Google ? google->requests() : cloudPrint->requests();
  }
};

TEST_P(GoogleRenewalRefused, IsToldOnceAndLeavesTheScreenSignedOutWithNothingSentWithoutAToken) {
  const Screen& screen = GetParam();
  std::string log;
  ASSERT_EQ(runScript(screen.open + "tap \"Sign in with Google\"\nawait \"" + screen.listed + "\" 90\n", 150s, log), 0)
      << log;
  ASSERT_EQ(test::keyringLookup(kits::GoogleSignIn::kPasswordService, account()), test::FakeGoogle::kRefreshToken);

  google->setRenewalsUnavailable(true);
  google->clearRequests();
  // The printer service keeps the first run's log.
  const size_t firstRun = requestsOf(screen.service).size();
  const std::string refused = screen.open +
                              "await \"Sign-in failed\" 60\nexpect \"Error\"\n"
                              "answer \"" + screen.ok + "\"\nwait 2\n"
                              "expect-no \"Sign-in failed\"\n"
                              "expect \"Sign in with Google\"\n"
                              "expect-no \"Logged in as \"\n"
                              "expect-no \"Loading...\"\n"
                              "expect-no \"" + screen.listed + "\"\n";
  EXPECT_EQ(runScript(refused, 120s, log), 0) << log;

  auto renewals = google->requestsTo("/token");
  EXPECT_FALSE(renewals.empty()) << "the kept sign-in was renewed";
  const auto requests = requestsOf(screen.service);
  for (size_t i = firstRun; i < requests.size(); ++i) {
    const auto& request = requests[i];
    if (!request.path().starts_with(screen.prefix)) continue;
    ADD_FAILURE() << "asked without a session: " << request.method << " " << request.target << " with \""
                  << request.header("Authorization").value_or("") << "\"";
  }
  // A service that is down for a while leaves the kept sign-in for the next try.
  EXPECT_EQ(test::keyringLookup(kits::GoogleSignIn::kPasswordService, account()), test::FakeGoogle::kRefreshToken);
}

INSTANTIATE_TEST_SUITE_P(EveryGoogleScreen, GoogleRenewalRefused, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorlane
