// The cloud printers of a kept Google sign-in, as the user meets them in the
// running program while the service answers late: a sign-out while the
// account's printers are being searched, a renewal the token endpoint
// refuses for a while, and a printer picked just before a sign-out whose
// details come in after it. The stand-in holds each answer until the user
// has acted; its request log says what the program sent.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "KeyringLookup.h"
#include "RunningQuorlane.h"
#include "platform/kits/signin/GoogleSignIn.h"
#include "platform/security/PasswordStore.h"
#include "support/FakeCloudPrintService.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"
#include "support/TestDocuments.h"

namespace quorlane {
namespace {

using namespace std::chrono_literals;
using Answer = test::FakeCloudPrintService::Answer;
using test::FakeCloudPrintService;

class CloudPrintSession : public ::testing::Test {
 protected:
  void SetUp() override {
    // A held answer may go on to a connection the program has closed.
    std::signal(SIGPIPE, SIG_IGN);
    ASSERT_TRUE(certificates.valid()) << certificates.error();
    // The sign-in of an earlier run.
    security::PasswordStore::shared().setPassword(FakeCloudPrintService::kRefreshToken,
                                                  kits::GoogleSignIn::kPasswordService, account());
  }

  // A run that ends signed in leaves the kept sign-in behind; the next
  // program of the keyring starts without one.
  void TearDown() override {
    security::PasswordStore::shared().deletePasswordForService(kits::GoogleSignIn::kPasswordService, account());
  }

  static std::string account() { return kits::GoogleSignIn::sharedInstance().clientId(); }

  // Hands the program a PDF of `pages` pages, as a later start does.
  void hand(test::RunningQuorlane& running, const std::string& name, int pages) {
    const auto document = run.path() / name;
    ASSERT_TRUE(test::writeBarsPdf(document, pages));
    std::string said;
    EXPECT_EQ(running.hand(document.string(), &said), 0) << said;
  }
  // Waits until the script has dumped the screen `count` times.
  static bool dumped(const test::RunningQuorlane& running, size_t count) {
    return test::waitFor(
        [&] {
          const std::string log = running.log();
          size_t found = 0;
          for (auto at = log.find("\nWindow ("); at != std::string::npos; at = log.find("\nWindow (", at + 1)) ++found;
          return found >= count;
        },
        90s);
  }
  // The requests to the printer service itself (the token endpoint aside).
  std::vector<test::FakeHttpRequest> serviceRequests(const std::string& path = "/cloudprint/") const {
    auto all = cloud.requests();
    std::erase_if(all, [&](const auto& request) { return !request.path().starts_with(path); });
    return all;
  }
  // Every request to the service carried the account's token.
  void expectAllCarriedTheToken() const {
    for (const auto& request : serviceRequests()) {
      EXPECT_EQ(request.header("Authorization"), std::string("Bearer ") + FakeCloudPrintService::kAccessToken)
          << request.method << " " << request.target;
    }
  }
  // Starts `running` with `answer` held; once the held request has reached
  // the stand-in at `path`, the first document moves the script past its
  // first dump.
  void startWithHeld(test::RunningQuorlane& running, Answer answer, const std::string& path) {
    cloud.hold(answer);
    running.start();
    ASSERT_TRUE(dumped(running, 1)) << running.log();
    ASSERT_TRUE(test::waitFor([&] { return !serviceRequests(path).empty(); }, 30s)) << running.log();
    hand(running, "one page.pdf", 1);
    ASSERT_TRUE(dumped(running, 2)) << running.log();
  }
  // Runs `script` with the picked printer's details held until its second
  // dump, then lets them go (and hands a second document when the script
  // waits for one); the program asked for the details once.
  void runWithHeldDetails(const std::string& script, bool secondDocument) {
    test::RunningQuorlane running(run, certificates, script);
    ASSERT_NO_FATAL_FAILURE(startWithHeld(running, Answer::Details, "/cloudprint/printer"));
    release(Answer::Details);
    if (secondDocument) hand(running, "two pages.pdf", 2);
    EXPECT_EQ(running.wait(), 0) << running.log();
    EXPECT_EQ(serviceRequests("/cloudprint/printer").size(), 1u);
  }
  // Lets a held answer go and gives the program a moment to take it.
  void release(Answer answer) {
    cloud.release(answer);
    ASSERT_TRUE(test::waitFor([&] { return cloud.released(answer) == 1; }, 10s));
    std::this_thread::sleep_for(1s);
  }

  test::TestCertificates certificates;
  FakeCloudPrintService cloud{certificates};
  test::TempDir run{"cloud-print-session"};
  test::ScopedEnv tokenUrl{kits::GoogleSignIn::kTokenUrlVariable, cloud.tokenUrl()};
  test::ScopedEnv serviceUrl{"QUORLANE_CLOUDPRINT_URL", cloud.url()};
};

// Signed out while the search is at the service: the first document moves
// the script on once the search has reached the stand-in, the second once
// its answer has been let go after the sign-out.
constexpr const char* kSignOutWhileSearching = R"(tap "Printers"
wait 1
tap "Google Cloud Print"
await "Logged in as " 60
dump
await "Selected: 1 / 1" 90
tap "titlebar_back_button"
wait 1
tap "Logged in as "
wait 1
expect "Sign in with Google"
dump
await "Selected: 2 / 2" 90
tap "titlebar_back_button"
wait 1
expect "Sign in with Google"
expect-no "Logged in as "
expect-no "Home Inkjet"
expect-no "Odd Id"
)";

TEST_F(CloudPrintSession, ASignOutWhileTheSearchRunsShowsNothingOfTheAccount) {
  test::RunningQuorlane running(run, certificates, kSignOutWhileSearching);
  ASSERT_NO_FATAL_FAILURE(startWithHeld(running, Answer::Search, "/cloudprint/search"));
  release(Answer::Search);
  hand(running, "two pages.pdf", 2);
  EXPECT_EQ(running.wait(), 0) << running.log();

  // The one search went out signed in; nothing followed it.
  EXPECT_EQ(serviceRequests().size(), 1u);
  expectAllCarriedTheToken();
}

// The token endpoint answers 503: the user is told, the screen is signed
// out, and nothing asks the service without a token.
constexpr const char* kRenewalRefused = R"(tap "Printers"
wait 1
tap "Google Cloud Print"
await "Sign-in failed" 60
expect "Error"
answer "Cancel"
wait 1
expect-no "Sign-in failed"
expect "Sign in with Google"
expect-no "Logged in as "
)";

TEST_F(CloudPrintSession, ARenewalTheServiceRefusesIsToldAndShowsTheSignedOutScreen) {
  cloud.setRenewalsUnavailable(true);
  test::RunningQuorlane running(run, certificates, kRenewalRefused);
  running.start();
  EXPECT_EQ(running.wait(), 0) << running.log();

  EXPECT_FALSE(serviceRequests("/token").empty()) << "the kept sign-in was renewed";
  for (const auto& request : serviceRequests()) {
    ADD_FAILURE() << "asked without a session: " << request.method << " " << request.target << " with \""
                  << request.header("Authorization").value_or("") << "\"";
  }
  // A service that is down for a while leaves the kept sign-in for the next try.
  EXPECT_EQ(test::keyringLookup(kits::GoogleSignIn::kPasswordService, account()),
            FakeCloudPrintService::kRefreshToken);
}

// Home Inkjet picked; the first document opens over the Google printers
// screen once the details' request has reached the stand-in, and the user
// steps back to that screen.
const std::string kPickHomeInkjet = R"(tap "Printers"
wait 1
tap "Google Cloud Print"
await "Home Inkjet" 60
tap "Home Inkjet"
dump
await "Selected: 1 / 1" 90
tap "titlebar_back_button"
wait 1
)";

// A printer picked, then a sign-out before its details come in; Print is
// tapped before they come and again after: each time the bar names no
// printer and Print says so. The first document moves the script on once
// the details' request has reached the stand-in, the second after the
// sign-out, the third once the details have been let go.
const std::string kPickThenSignOut = kPickHomeInkjet + R"(tap "Logged in as "
wait 1
expect "Sign in with Google"
expect-no "Home Inkjet"
tap "titlebar_back_button"
wait 1
tap "titlebar_back_button"
wait 1
dump
await "Selected: 2 / 2" 90
expect-no "Home Inkjet"
tap "Print"
wait 1
expect "No printer selected. Configure a printer?"
answer "Cancel"
wait 1
dump
await "Selected: 3 / 3" 90
expect-no "Home Inkjet"
tap "Print"
wait 1
expect "No printer selected. Configure a printer?"
answer "Cancel"
)";

TEST_F(CloudPrintSession, APrinterPickedJustBeforeASignOutIsNeitherNamedNorPrintedTo) {
  test::RunningQuorlane running(run, certificates, kPickThenSignOut);
  ASSERT_NO_FATAL_FAILURE(startWithHeld(running, Answer::Details, "/cloudprint/printer"));
  ASSERT_EQ(cloud.released(Answer::Details), 0) << "the details are still on their way at the sign-out";
  hand(running, "two pages.pdf", 2);
  ASSERT_TRUE(dumped(running, 3)) << running.log();
  release(Answer::Details);
  hand(running, "three pages.pdf", 3);
  EXPECT_EQ(running.wait(), 0) << running.log();

  EXPECT_EQ(serviceRequests("/cloudprint/printer").size(), 1u);
  EXPECT_TRUE(serviceRequests("/cloudprint/submit").empty());
  expectAllCarriedTheToken();
}

// The service refuses the details ("Printer gone") while the user is back on
// the screen: they are told in the service's words, naming the printer.
const std::string kRefusedPickOnItsScreen = kPickHomeInkjet + R"(dump
await "Home Inkjet: Printer gone" 90
expect-no "Unexpected response"
answer "Cancel"
wait 1
expect "Home Inkjet"
)";

// The same refusal once the user has left the screen: nobody is told; the
// second document comes after the refusal.
const std::string kRefusedPickAfterLeaving = kPickHomeInkjet + R"(tap "titlebar_back_button"
wait 1
expect-no "Home Inkjet"
dump
await "Selected: 2 / 2" 90
expect-no "Printer gone"
expect-no "Unexpected response"
expect "Print"
)";

TEST_F(CloudPrintSession, ARefusedPickIsToldOnItsScreenInTheServicesWords) {
  cloud.setRefusePrinterDetails("Printer gone");
  runWithHeldDetails(kRefusedPickOnItsScreen, false);
}

TEST_F(CloudPrintSession, ARefusedPickIsToldNowhereOnceTheUserHasLeft) {
  cloud.setRefusePrinterDetails("Printer gone");
  runWithHeldDetails(kRefusedPickAfterLeaving, true);
}

// Another printer chosen among the recent ones before the picked one's
// details come in: the later choice stands. The second document comes once
// the details have been let go.
const std::string kPickThenChooseAnother = kPickHomeInkjet + R"(tap "titlebar_back_button"
wait 1
row 0 0
wait 1
tap "AirPrint printer"
wait 1
dump
await "Selected: 2 / 2" 90
expect "AirPrint printer"
expect-no "Home Inkjet"
)";

TEST_F(CloudPrintSession, APickWhoseDetailsComeAfterAnotherChoiceTakesNothingBack) {
  runWithHeldDetails(kPickThenChooseAnother, true);
}

}  // namespace
}  // namespace quorlane
