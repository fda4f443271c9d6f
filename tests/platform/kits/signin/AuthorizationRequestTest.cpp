// The wait of an interactive sign-in for its redirect: a fresh state (and
// PKCE verifier) per sign-in, and only the redirect with that state, while
// the sign-in waits, is taken.

#include "platform/kits/signin/AuthorizationRequest.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/kits/signin/OAuth.h"
#include "support/CapturingLogSink.h"

namespace quorlane::kits {
namespace {

// The code in this redirect carries a marker string that the last test searches the log for.
constexpr const char* kRedirect = "com.example.app:/oauth2redirect?code=c0de-secret";

// urlParameter expects a leading "?", so one is added to a bare query. A missing key reads as "".
std::string parameter(const std::string& query, const char* key) { return urlParameter("?" + query, key).value_or(""); }

TEST(PkceChallenge, IsTheUnpaddedUrlSafeBase64OfTheVerifiersSha256) {
  // RFC 7636, appendix B.
  EXPECT_EQ(pkceChallenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
            "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

TEST(AuthorizationRequest, EachSignInAsksWithAFreshStateAndChallenge) {
  AuthorizationRequest request("Test");
  std::set<std::string> states;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(request.begin(AuthorizationRequest::Flow::Code));
    // substr(1) drops the separator that starts the query; the token flow below shows it is "&".
    const std::string query = request.queryParameters().substr(1);
    // 32 random bytes: 43 URL-safe characters, far over 128 bits.
    EXPECT_EQ(parameter(query, "state").size(), 43u);
    EXPECT_EQ(parameter(query, "state"), request.state());
    EXPECT_EQ(parameter(query, "code_challenge").size(), 43u);
    EXPECT_EQ(parameter(query, "code_challenge_method"), "S256");
    states.insert(request.state());
  }
  // Three begins gave three different states, so no state is reused across sign-ins.
  EXPECT_EQ(states.size(), 3u);
  ASSERT_TRUE(request.begin(AuthorizationRequest::Flow::Token));
  // The whole query is just the state, with no code_challenge or method.
  EXPECT_EQ(request.queryParameters(), "&state=" + request.state()) << "a token flow sends no challenge";
}

TEST(AuthorizationRequest, TakesOnlyTheRedirectWithTheStateOfTheSignInThatWaits) {
  auto log = test::CapturingLogSink::install();
  AuthorizationRequest request("Test");
  // Before begin nothing is waiting, so even a redirect that carries a state is refused.
  EXPECT_FALSE(request.accept(std::string(kRedirect) + "&state=anything")) << "no sign-in waits";

  ASSERT_TRUE(request.begin(AuthorizationRequest::Flow::Code));
  const std::string state = request.state();
  const std::string challenge = parameter(request.queryParameters().substr(1), "code_challenge");
  // Each refused redirect has no state, an empty one, a prefix of the real state or the state with
  // a character added, so only an exact match passes.
  for (const std::string& refused : {std::string(kRedirect), std::string(kRedirect) + "&state=",
                                     std::string(kRedirect) + "&state=" + state.substr(1),
                                     std::string(kRedirect) + "&state=" + state + "x"}) {
    EXPECT_FALSE(request.accept(refused)) << refused;
    EXPECT_TRUE(request.waiting()) << "the sign-in goes on waiting";
  }
  auto accepted = request.accept(std::string(kRedirect) + "&state=" + state);
  ASSERT_TRUE(accepted);
  // The verifier returned with the accepted redirect must hash to the challenge that was sent.
  EXPECT_EQ(pkceChallenge(accepted->codeVerifier), challenge);
  EXPECT_FALSE(request.waiting());
  EXPECT_FALSE(request.accept(std::string(kRedirect) + "&state=" + state)) << "a redirect is taken once";

  ASSERT_TRUE(request.begin(AuthorizationRequest::Flow::Token));
  const std::string cancelled = request.state();
  request.cancel();
  // cancel ends the wait, so the state of the cancelled sign-in no longer matches.
  EXPECT_FALSE(request.accept(std::string(kRedirect) + "&state=" + cancelled)) << "a closed sign-in takes nothing";

  ASSERT_FALSE(log->messages().empty());
  // Every refusal above was logged as a warning, and none of those messages may contain the
  // authorization code.
  for (const auto& message : log->messages()) {
    EXPECT_EQ(message.level, LogLevel::Warning);
    EXPECT_EQ(message.text.find("c0de-secret"), std::string::npos) << message.text;
  }
}

}  // namespace
}  // namespace quorlane::kits
