// Sign-in redirects that no sign-in asked for, handed to a running quorlane
// by a later `quorlane URL`, as any program or web page can through the
// desktop entry: the running window refuses them, trades no code and keeps
// no token, so the keyring and the screens stay as they were.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "KeyringLookup.h"
#include "integration/support/ChildProcess.h"
#include "integration/support/WallClockWait.h"
#include "platform/kits/dropbox/DropboxClient.h"
#include "platform/kits/signin/GoogleSignIn.h"
#include "support/FakeDropbox.h"
#include "support/FakeGoogle.h"
#include "support/SourceTree.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"
#include "support/TestDocuments.h"

namespace quorlane {
namespace {

using namespace std::chrono_literals;

// The running window sits on the signed-out Drive screen while the links
// come; the document the test hands afterwards moves the script on, back to
// that screen and then to Dropbox's.
constexpr const char* kScript = R"(tap "Cloud services"
wait 1
tap "Google Drive"
wait 1
expect "Sign in with Google"
dump
await "Selected: 1 / 1" 90
tap "titlebar_back_button"
wait 1
expect "Sign in with Google"
expect-no "Logged in as"
tap "titlebar_back_button"
wait 1
tap "Dropbox"
wait 1
expect "Log in"
expect-no "Log out"
)";

TEST(ForgedSignIn, RedirectsNobodyAskedForLeaveTheKeyringAndTheScreensAsTheyWere) {
  test::TestCertificates certificates;
  ASSERT_TRUE(certificates.valid()) << certificates.error();
  test::FakeGoogle google(certificates);
  test::FakeDropbox dropbox(certificates);
  test::TempDir run("forged-signin");
  const std::string ca = certificates.caFile().string();
  test::ScopedEnv settings[] = {
      {"QUORLANE_DOCUMENTS", (run.path() / "Documents").string()},
      {"QUORLANE_DISCOVERY_QUIET", "1"},
      {"QUORLANE_CLOUD_CA", ca},
      {"QUORLANE_CLOUDPRINT_CA", ca},
      {"QUORLANE_GOOGLE_TOKEN_URL", google.url() + "/token"},
      {"QUORLANE_GOOGLE_API_URL", google.url()},
      {"QUORLANE_DROPBOX_API_URL", dropbox.url()},
      {"QUORLANE_DROPBOX_CONTENT_URL", dropbox.url()},
  };
  const std::string binary = test::binaryDir() + "/bin/quorlane";
  test::writeFile(run.path() / "running.quorlane", kScript);
  const auto runningLog = run.path() / "running.log";
  test::ChildProcess running({binary, "--headless", "--script", (run.path() / "running.quorlane").string()},
                             runningLog);
  auto shows = [&](const std::string& text) { return test::readFile(runningLog).find(text) != std::string::npos; };
  ASSERT_TRUE(test::waitFor([&] { return shows("\"Sign in with Google\""); }, 90s)) << test::readFile(runningLog);

  // The attacker's own valid code and token, with no state or a guessed one.
  auto& signIn = kits::GoogleSignIn::sharedInstance();
  auto& linker = kits::DropboxClient::shared();
  const std::string code = std::string("?code=") + test::FakeGoogle::kAuthorizationCode;
  const std::string token =
      std::string("#access_token=") + test::FakeDropbox::kAccessToken + "&token_type=bearer&uid=1";
  const std::string forged[] = {
      signIn.redirectURI() + code,
      signIn.redirectURI() + code + "&state=guessed",
      linker.redirectScheme() + "://2/token" + token,
      linker.redirectScheme() + "://2/token" + token + "&state=guessed",
  };
  int starts = 0;
  for (const auto& url : forged) {
    SCOPED_TRACE(url);
    const auto log = run.path() / ("later-" + std::to_string(++starts) + ".log");
    test::ChildProcess later({binary, url}, log);
    EXPECT_EQ(later.wait(60s), 1) << test::readFile(log);
    EXPECT_NE(test::readFile(log).find("cannot open"), std::string::npos) << test::readFile(log);
  }

  EXPECT_TRUE(google.requestsTo("/token").empty()) << "no code was traded";
  EXPECT_TRUE(dropbox.requests().empty()) << "no forged token was used";
  EXPECT_EQ(test::keyringLookup(kits::GoogleSignIn::kPasswordService, signIn.clientId()), "");
  EXPECT_EQ(test::keyringLookup(kits::DropboxClient::kPasswordService, linker.appKey()), "");
  const std::string said = test::readFile(runningLog);
  EXPECT_NE(said.find("Google sign-in redirect refused"), std::string::npos) << said;
  EXPECT_NE(said.find("Dropbox sign-in redirect refused"), std::string::npos) << said;
  EXPECT_EQ(said.find(test::FakeGoogle::kAuthorizationCode), std::string::npos) << "the code stays out of the log";
  EXPECT_EQ(said.find(test::FakeDropbox::kAccessToken), std::string::npos) << "the token stays out of the log";

  const auto document = run.path() / "one page.pdf";
  ASSERT_TRUE(test::writeBarsPdf(document, 1));
  test::ChildProcess handing({binary, document.string()}, run.path() / "document.log");
  EXPECT_EQ(handing.wait(60s), 0) << test::readFile(run.path() / "document.log");
  EXPECT_EQ(running.wait(120s), 0) << test::readFile(runningLog);
  EXPECT_TRUE(google.requestsTo("/token").empty());
}

}  // namespace
}  // namespace quorlane
