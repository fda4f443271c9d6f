// Sign-in redirects that no sign-in asked for, handed to a running quorlane
// by a later `quorlane URL`, as any program or web page can through the
// desktop entry: the running window refuses them, trades no code and keeps
// no token, so the keyring and the screens stay as they were.

#include <gtest/gtest.h>

#include <string>

#include "KeyringLookup.h"
#include "RunningQuorlane.h"
#include "platform/kits/dropbox/DropboxClient.h"
#include "platform/kits/facebook/FacebookClient.h"
#include "platform/kits/signin/GoogleSignIn.h"
#include "support/FakeDropbox.h"
#include "support/FakeFacebook.h"
#include "support/FakeGoogle.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"
#include "support/TestDocuments.h"

namespace quorlane {
namespace {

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
  test::RunningQuorlane running(run, certificates, kScript);
  test::ScopedEnv settings[] = {
      {"QUORLANE_GOOGLE_TOKEN_URL", google.url() + "/token"},
      {"QUORLANE_GOOGLE_API_URL", google.url()},
      {"QUORLANE_DROPBOX_API_URL", dropbox.url()},
      {"QUORLANE_DROPBOX_CONTENT_URL", dropbox.url()},
  };
  running.start();
  ASSERT_TRUE(running.awaits("\"Sign in with Google\"")) << running.log();

  // The attacker's own valid code and token, with no state or a guessed one.
  auto& signIn = kits::GoogleSignIn::sharedInstance();
  auto& linker = kits::DropboxClient::shared();
  auto& social = kits::FacebookClient::shared();
  const std::string code = std::string("?code=") + test::FakeGoogle::kAuthorizationCode;
  const std::string token =
      std::string("#access_token=") + test::FakeDropbox::kAccessToken + "&token_type=bearer&uid=1";
  const std::string socialToken = std::string("#access_token=") + test::FakeFacebook::kAccessToken + "&expires_in=3600";
  const std::string forged[] = {
      signIn.redirectURI() + code,
      signIn.redirectURI() + code + "&state=guessed",
      linker.redirectScheme() + "://2/token" + token,
      linker.redirectScheme() + "://2/token" + token + "&state=guessed",
      social.redirectURI() + socialToken,
      social.redirectURI() + socialToken + "&state=guessed",
  };
  for (const auto& url : forged) {
    SCOPED_TRACE(url);
    std::string later;
    EXPECT_EQ(running.hand(url, &later), 1) << later;
    EXPECT_NE(later.find("cannot open"), std::string::npos) << later;
  }

  EXPECT_TRUE(google.requestsTo("/token").empty()) << "no code was traded";
  EXPECT_TRUE(dropbox.requests().empty()) << "no forged token was used";
  EXPECT_EQ(test::keyringLookup(kits::GoogleSignIn::kPasswordService, signIn.clientId()), "");
  EXPECT_EQ(test::keyringLookup(kits::DropboxClient::kPasswordService, linker.appKey()), "");
  EXPECT_EQ(test::keyringLookup(kits::FacebookClient::kPasswordService, social.appId()), "");
  const std::string said = running.log();
  EXPECT_NE(said.find("Google sign-in redirect refused"), std::string::npos) << said;
  EXPECT_NE(said.find("Dropbox sign-in redirect refused"), std::string::npos) << said;
  EXPECT_NE(said.find("Facebook sign-in redirect refused"), std::string::npos) << said;
  EXPECT_EQ(said.find(test::FakeGoogle::kAuthorizationCode), std::string::npos) << "the code stays out of the log";
  EXPECT_EQ(said.find(test::FakeDropbox::kAccessToken), std::string::npos) << "the token stays out of the log";
  EXPECT_EQ(said.find(test::FakeFacebook::kAccessToken), std::string::npos) << "the token stays out of the log";

  const auto document = run.path() / "one page.pdf";
  ASSERT_TRUE(test::writeBarsPdf(document, 1));
  std::string handing;
  EXPECT_EQ(running.hand(document.string(), &handing), 0) << handing;
  EXPECT_EQ(running.wait(), 0) << running.log();
  EXPECT_TRUE(google.requestsTo("/token").empty());
}

}  // namespace
}  // namespace quorlane
