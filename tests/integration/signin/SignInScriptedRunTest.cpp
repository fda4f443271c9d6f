// The application as a user runs it: `quorlane --headless --script S` signs
// in, from the first screen, to Google Drive, Dropbox, Gmail and the Google
// printers on the stand-ins' sign-in pages, shown by the real web engine,
// and lists what each account holds.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "integration/support/ChildProcess.h"
#include "support/FakeCloudPrintService.h"
#include "support/FakeDropbox.h"
#include "support/FakeGoogle.h"
#include "support/SourceTree.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"
#include "support/WebEngine.h"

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

TEST(SignInScriptedRun, DriveDropboxGmailAndGooglePrintersSignInThroughTheEngine) {
  QUORLANE_REQUIRE_WEB_ENGINE();
  test::TestCertificates certificates;
  ASSERT_TRUE(certificates.valid()) << certificates.error();
  test::FakeGoogle google(certificates);
  test::FakeDropbox dropbox(certificates);
  test::FakeCloudPrintService cloudPrint(certificates);
  dropbox.signInPage().setWay(test::FakeSignInPage::Way::Script);

  test::TempDir run("signin-run");
  auto script = run.path() / "signin.quorlane";
  test::writeFile(script, kScript);
  auto output = run.path() / "quorlane.log";
  const std::string ca = certificates.caFile().string();
  test::ScopedEnv settings[] = {
      {"QUORLANE_DOCUMENTS", (run.path() / "Documents").string()},
      {"QUORLANE_DISCOVERY_QUIET", "1"},
      {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"},  // secrets in memory
      {"QUORLANE_CLOUD_CA", ca},
      {"QUORLANE_CLOUDPRINT_CA", ca},
      {"QUORLANE_GOOGLE_AUTH_URL", google.signInPage().url("/o/oauth2/v2/auth")},
      {"QUORLANE_GOOGLE_TOKEN_URL", google.url() + "/token"},
      {"QUORLANE_GOOGLE_REVOKE_URL", google.url() + "/revoke"},
      {"QUORLANE_GOOGLE_API_URL", google.url()},
      {"QUORLANE_CLOUDPRINT_URL", cloudPrint.url()},
      {"QUORLANE_DROPBOX_AUTH_URL", dropbox.signInPage().url("/oauth2/authorize")},
      {"QUORLANE_DROPBOX_API_URL", dropbox.url()},
      {"QUORLANE_DROPBOX_CONTENT_URL", dropbox.url()},
  };

  test::ChildProcess app({test::binaryDir() + "/bin/quorlane", "--headless", "--script", script.string()},
                         output);
  ASSERT_TRUE(app.running());
  ASSERT_EQ(app.wait(400s), 0) << test::readFile(output);

  // Three Google sign-ins, each on the page and through a code traded for a
  // token; one Dropbox link; and the account's printers were asked for.
  EXPECT_EQ(google.signInPage().authorizations().size(), 3u);
  EXPECT_EQ(countTokenGrants(google.requests()), 3u);
  EXPECT_EQ(dropbox.signInPage().authorizations().size(), 1u);
  auto printerSearches = cloudPrint.requests();
  EXPECT_TRUE(std::any_of(printerSearches.begin(), printerSearches.end(),
                          [](const auto& request) { return request.path() == "/cloudprint/search"; }));
}

}  // namespace
}  // namespace quorlane
