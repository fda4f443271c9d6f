// The token exchange and status updates against the Twitter fake over HTTPS,
// which checks every signature, and the reply readers' failure table.

#include <gtest/gtest.h>

#include <chrono>

#include "platform/foundation/RunLoop.h"
#include "platform/web/WebCookieStore.h"
#include "sources/twitter/TwitterWorld.h"
#include "support/WebEngine.h"

namespace quorlane::test {
namespace {

using namespace std::chrono_literals;

const auto* const engine = ::testing::AddGlobalTestEnvironment(new WebEngineEnvironment);

class TwitterRequestsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(twitterCertificates().valid()) << twitterCertificates().error(); }

  void waitForCall() {
    const size_t before = recorder->calls.size();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return recorder->calls.size() > before; }, 10s));
  }

  std::shared_ptr<TwitterRecorder> recorder = std::make_shared<TwitterRecorder>();
};

TEST_F(TwitterRequestsTest, RequestAndAccessTokensTravelSigned) {
  TwitterWorld world(secureTwitter());
  world.provider().startRequestToken(recorder);
  waitForCall();
  ASSERT_EQ(recorder->calls.back(), "RequestTokenFinished");
  EXPECT_EQ(recorder->reply["oauth_token"], FakeTwitter::kRequestToken);
  EXPECT_EQ(recorder->reply["oauth_token_secret"], FakeTwitter::kRequestTokenSecret);

  world.provider().startAccessToken(recorder, FakeTwitter::kRequestToken, FakeTwitter::kVerifier);
  waitForCall();
  ASSERT_EQ(recorder->calls.back(), "AccessTokenFinished");
  EXPECT_EQ(recorder->reply["oauth_token"], FakeTwitter::kAccessToken);
  EXPECT_EQ(recorder->reply["screen_name"], "anna");
  // The verifier is in the header and in the form body.
  auto request = secureTwitter().requests().back();
  EXPECT_NE(request.header("Authorization")->find("oauth_verifier=\"verifier-1\""), std::string::npos);
  EXPECT_EQ(request.body, "oauth_token=req-token-1&oauth_verifier=verifier-1");
  EXPECT_EQ(request.header("User-Agent"), "QF4iPhone 1.0");
}

TEST_F(TwitterRequestsTest, AccessTokenClearsOnlyTwittersCookies) {
  QUORLANE_REQUIRE_WEB_ENGINE();
  ASSERT_TRUE(web::WebCookieStore::setCookie({"auth_token", "t", ".twitter.test"}));
  ASSERT_TRUE(web::WebCookieStore::setCookie({"session", "s", ".other.test"}));
  TwitterWorld world(secureTwitter());
  world.provider().startAccessToken(recorder, FakeTwitter::kRequestToken, FakeTwitter::kVerifier);
  waitForCall();
  ASSERT_EQ(recorder->calls.back(), "AccessTokenFinished");
  std::vector<std::string> left;
  for (const auto& cookie : web::WebCookieStore::cookies()) left.push_back(cookie.name + "@" + cookie.domain);
  EXPECT_EQ(left, std::vector<std::string>{"session@.other.test"});
  web::WebCookieStore::deleteCookies("other.test");
}

TEST_F(TwitterRequestsTest, StatusUpdateSendsItsFormSignedWithTheAccount) {
  TwitterWorld world(secureTwitter());
  TwitterAccount::shared().setOauthToken(std::string(FakeTwitter::kAccessToken));
  TwitterAccount::shared().setOauthTokenSecret(std::string(FakeTwitter::kAccessTokenSecret));
  world.provider().startStatusesUpdate(recorder, "Hello Ladies + Gentlemen, a signed OAuth request!", std::nullopt, 0,
                                       0, std::nullopt, false);
  waitForCall();
  ASSERT_EQ(recorder->calls.back(), "StatusesUpdateFinished");
  ASSERT_EQ(secureTwitter().statuses().size(), 1u);
  EXPECT_EQ(secureTwitter().requests().back().body,
            "include_entities=true&status=Hello%20Ladies%20%2B%20Gentlemen%2C%20a%20signed%20OAuth%20request%21")
      << "no coordinates at 0, 0";

  world.provider().startStatusesUpdate(recorder, "near", "99", 51.5, -0.25, "place-7", true);
  waitForCall();
  ASSERT_EQ(recorder->calls.back(), "StatusesUpdateFinished");
  EXPECT_EQ(secureTwitter().requests().back().body,
            "display_coordinates=true&in_reply_to_status_id=99&include_entities=true&lat=51.500000&long=-0.250000&"
            "place_id=place-7&status=near");

  world.provider().startStatusesUpdate(recorder, FakeTwitter::kDuplicateStatus, std::nullopt, 0, 0, std::nullopt,
                                       false);
  waitForCall();
  EXPECT_EQ(recorder->calls.back(), "Error: Status is a duplicate.");

  TwitterAccount::shared().setOauthTokenSecret(std::string("stolen"));
  world.provider().startStatusesUpdate(recorder, "x", std::nullopt, 0, 0, std::nullopt, false);
  waitForCall();
  EXPECT_EQ(recorder->calls.back(), "Error: Could not authenticate you.");
  EXPECT_EQ(secureTwitter().statuses().size(), 2u);
}

TEST_F(TwitterRequestsTest, WrongConsumerSecretReportsTheServicesError) {
  TwitterWorld world(secureTwitter(), "not-the-secret");
  world.provider().startRequestToken(recorder);
  waitForCall();
  EXPECT_EQ(recorder->calls, std::vector<std::string>{"Error: Failed to validate oauth signature and token"});
}

TEST_F(TwitterRequestsTest, RepliesAreReadOrReportedWithTheirMessage) {
  struct Case {
    bool token;  // a token reply, else a REST reply
    long status;
    std::string body;
    std::string outcome;  // "ok: key=value,..." or the reported message
  } cases[] = {
      {true, 200, "oauth_token=a%2Bb&oauth_token_secret=s&broken&x=1=2", "ok: oauth_token=a%2Bb,oauth_token_secret=s"},
      {true, 200, "oauth_token=a&oauth_token=b&oauth_token_secret=s", "ok: oauth_token=b,oauth_token_secret=s"},
      {true, 200, "oauth_token=a", "Unexpected response from Twitter"},
      {true, 401, "<hash><error>Invalid / expired Token</error></hash>", "Invalid / expired Token"},
      {true, 401, "<hash><message>nope</message></hash>", "Incorrect username or password"},
      {true, 500, "not xml", "Incorrect username or password"},
      {false, 200, R"({"id": 1})", "ok: id=1"},
      {false, 200, R"([1, 2])", "Failed to parse response"},
      {false, 200, "garbage", "Failed to parse response"},
      {false, 401, R"({"errors": [{"code": 89, "message": "Invalid or expired token."}]})", "Invalid or expired token."},
      {false, 403, R"({"error": "Read-only application cannot POST."})", "Read-only application cannot POST."},
      {false, 403, R"({"errors": []})", "Client error"},
      {false, 502, "<html>Bad gateway</html>", "Client error"},
  };
  InetProvider provider;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    auto recorder = std::make_shared<TwitterRecorder>();
    InetRequest request;
    request.setDelegate(recorder);
    HttpResponse response;
    response.statusCode = c.status;
    response.body.assign(c.body.begin(), c.body.end());
    request.setResponse(response);
    std::string outcome;
    if (c.token) {
      if (auto pairs = provider.readAccessResponse(request)) {
        for (const auto& [key, value] : *pairs) outcome += (outcome.empty() ? "ok: " : ",") + key + "=" + value;
      }
    } else if (auto json = provider.getResponse(request)) {
      for (const auto& [key, value] : json->items()) outcome += (outcome.empty() ? "ok: " : ",") + key + "=" + value.dump();
    }
    if (outcome.empty()) {
      ASSERT_EQ(recorder->calls.size(), 1u);
      outcome = recorder->calls[0].substr(std::string("Error: ").size());
    } else {
      EXPECT_TRUE(recorder->calls.empty());
    }
    EXPECT_EQ(outcome, c.outcome);
  }
}

}  // namespace
}  // namespace quorlane::test
