// The application as a user runs it: `quorlane --headless --script S` signs
// in, from the first screen, to Google Drive, Dropbox, Gmail and the Google
// printers on the stand-ins' sign-in pages, shown by the real web engine,
// and lists what each account holds.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "ScriptedCloudRun.h"

namespace quorlane {
namespace {

using namespace std::chrono_literals;

// Each Google screen signs out again, so that the next one signs in anew.
constexpr const char* kScript = R"(# Cloud services: Google Drive, then Dropbox.
tap "Cloud services"
wait 1
tap "Google Drive"
wait 1
tap "Sign in with Google"
await "Logged in as Ada" 90
await "Report.pdf" 30
tap "Logged in as Ada"
await "Sign in with Google" 10
tap "titlebar_back_button"
wait 1
tap "Dropbox"
wait 1
tap "Log in"
await "Log out" 90
await "Report.PDF" 30
tap "titlebar_back_button"
wait 1
tap "titlebar_back_button"
wait 1
# Gmail, from the first screen's row.
tap "Gmail"
wait 1
tap "Sign in with Google"
await "Receipts" 90
tap "Logged in as Ada"
await "Sign in with Google" 10
tap "titlebar_back_button"
wait 1
# The Google printers, from the printer set-up.
tap "Printers"
wait 1
tap "Google Cloud Print"
wait 1
tap "Sign in with Google"
await "Home Inkjet" 90
expect "Logged in as Ada"
)";

size_t countTokenGrants(const std::vector<test::FakeHttpRequest>& requests) {
  return std::count_if(requests.begin(), requests.end(), [](const test::FakeHttpRequest& request) {
    return request.path() == "/token" && request.body.find("grant_type=authorization_code") != std::string::npos;
  });
}

using SignInScriptedRun = test::ScriptedCloudRun;

TEST_F(SignInScriptedRun, DriveDropboxGmailAndGooglePrintersSignInThroughTheEngine) {
  dropbox->signInPage().setWay(test::FakeSignInPage::Way::Script);
  std::string log;
  ASSERT_EQ(runScript(kScript, 400s, log), 0) << log;

  // Three Google sign-ins, each on the page and through a code traded for a
  // token; one Dropbox link; and the account's printers were asked for.
  EXPECT_EQ(google->signInPage().authorizations().size(), 3u);
  EXPECT_EQ(countTokenGrants(google->requests()), 3u);
  EXPECT_EQ(dropbox->signInPage().authorizations().size(), 1u);
  auto printerSearches = cloudPrint->requests();
  EXPECT_TRUE(std::any_of(printerSearches.begin(), printerSearches.end(),
                          [](const auto& request) { return request.path() == "/cloudprint/search"; }));
}

}  // namespace
}  // namespace quorlane
