// A sign-out while a renewal of the kept Google sign-in is under way, done
// as the user does it in the running program: the renewal's answer, let go
// only after the sign-out, neither signs the user in again nor puts a token
// back in the keyring, and no request goes out for the account.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <string>

#include "KeyringLookup.h"
#include "RunningQuorlane.h"
#include "platform/kits/signin/GoogleSignIn.h"
#include "platform/security/PasswordStore.h"
#include "support/FakeCloudPrintService.h"
#include "support/FakeGoogle.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"
#include "support/TestDocuments.h"

namespace quorlane {
namespace {

using namespace std::chrono_literals;
using Answer = test::FakeCloudPrintService::Answer;

// Drive signs in with the kept authorization and lists the account; the
// document the test hands over then moves the script on, once the
// stand-in holds renewals. Back on Drive, the user opens the Google
// printers from the title bar; a second document moves the script on once
// their renewal has reached the stand-in (a script's waits take no time,
// so without it the user could leave before the request went out). The
// user leaves the printers before their renewal answers and signs out. A
// third document moves the script on once the renewal has answered: Drive
// and Gmail show the account signed out.
constexpr const char* kSignOutScript = R"(tap "Cloud services"
wait 1
tap "Google Drive"
await "Report.pdf" 60
dump
await "Selected: 1 / 1" 90
tap "titlebar_back_button"
wait 1
tap "Printers"
wait 1
tap "Google Cloud Print"
wait 1
dump
await "Selected: 2 / 2" 90
tap "titlebar_back_button"
wait 1
tap "titlebar_back_button"
wait 1
tap "titlebar_back_button"
wait 1
expect "Report.pdf"
tap "Logged in as "
wait 1
expect "Sign in with Google"
dump
await "Selected: 3 / 3" 90
tap "titlebar_back_button"
wait 1
expect "Sign in with Google"
expect-no "Logged in as"
expect-no "Report.pdf"
tap "titlebar_back_button"
wait 1
tap "titlebar_back_button"
wait 1
tap "Gmail"
wait 2
expect "Sign in with Google"
expect-no "Logged in as"
)";

size_t tokenRequests(const test::FakeCloudPrintService& service) {
  auto requests = service.requests();
  return size_t(std::count_if(requests.begin(), requests.end(),
                              [](const auto& request) { return request.path() == "/token"; }));
}

TEST(GoogleSignOut, ARenewalUnderWayAtSignOutNeitherSignsInAgainNorKeepsAToken) {
  // The held answer goes on to a connection the program has closed.
  std::signal(SIGPIPE, SIG_IGN);
  test::TestCertificates certificates;
  ASSERT_TRUE(certificates.valid()) << certificates.error();
  test::FakeCloudPrintService tokens(certificates);
  test::FakeGoogle google(certificates);
  test::TempDir run("google-signout");
  test::RunningQuorlane running(run, certificates, kSignOutScript);
  test::ScopedEnv settings[] = {
      {"QUORLANE_GOOGLE_TOKEN_URL", tokens.tokenUrl()},
      {"QUORLANE_GOOGLE_REVOKE_URL", google.url() + "/revoke"},
      {"QUORLANE_GOOGLE_API_URL", google.url()},
      {"QUORLANE_CLOUDPRINT_URL", tokens.url()},
  };
  // The sign-in of an earlier run.
  auto& signIn = kits::GoogleSignIn::sharedInstance();
  const std::string account = signIn.clientId();
  security::PasswordStore::shared().setPassword(test::FakeCloudPrintService::kRefreshToken,
                                                kits::GoogleSignIn::kPasswordService, account);
  ASSERT_EQ(test::keyringLookup(kits::GoogleSignIn::kPasswordService, account),
            test::FakeCloudPrintService::kRefreshToken);
  auto hand = [&](const std::string& name, int pages) {
    const auto document = run.path() / name;
    ASSERT_TRUE(test::writeBarsPdf(document, pages));
    std::string said;
    EXPECT_EQ(running.hand(document.string(), &said), 0) << said;
  };

  running.start();
  ASSERT_TRUE(running.awaits("\"Report.pdf\"")) << running.log();
  tokens.hold(Answer::Renewal);
  const size_t beforePrinters = tokenRequests(tokens);
  hand("one page.pdf", 1);
  ASSERT_TRUE(test::waitFor([&] { return tokenRequests(tokens) > beforePrinters; }, 30s))
      << "the printers ask for a renewal: " << running.log();
  hand("two pages.pdf", 2);
  ASSERT_TRUE(running.awaits("\"Sign in with Google\"")) << running.log();
  ASSERT_EQ(tokens.released(Answer::Renewal), 0)
      << "the printers' renewal is still under way at the sign-out";
  EXPECT_EQ(test::keyringLookup(kits::GoogleSignIn::kPasswordService, account), "");
  const size_t renewals = tokenRequests(tokens);
  const size_t listings = google.requestsTo("/drive").size();
  tokens.release(Answer::Renewal);
  ASSERT_TRUE(test::waitFor([&] { return tokens.released(Answer::Renewal) == 1; }, 10s));
  hand("three pages.pdf", 3);
  EXPECT_EQ(running.wait(), 0) << running.log();

  EXPECT_EQ(test::keyringLookup(kits::GoogleSignIn::kPasswordService, account), "") << "no token came back";
  EXPECT_EQ(tokenRequests(tokens), renewals) << "nothing renewed the account after its sign-out";
  EXPECT_EQ(google.requestsTo("/drive").size(), listings) << "nothing listed the account after its sign-out";
  EXPECT_TRUE(google.requestsTo("/gmail").empty());
}

}  // namespace
}  // namespace quorlane
