#pragma once
// What the Twitter tests share: the fakes, started once per program (over
// HTTPS for the requests, over HTTP for the web engine), the settings that
// point the application at one of them, and a delegate that records every
// outcome as one line.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "connectivity/online/InetProvider.h"
#include "core/Globals.h"
#include "sources/twitter/TwitterAccount.h"
#include "sources/twitter/TwitterEndpoints.h"
#include "support/FakeTwitter.h"
#include "support/TestCertificates.h"

namespace quorlane::test {

// A numeric host: the engine looks names up before it asks about a navigation.
inline constexpr const char* kTwitterCallback = "http://127.0.0.1:8/twitter-callback";

inline TestCertificates& twitterCertificates() {
  static auto* made = new TestCertificates();
  return *made;
}

inline FakeTwitter& secureTwitter() {
  static auto* fake = new FakeTwitter(&twitterCertificates(), kTwitterCallback);
  return *fake;
}

inline FakeTwitter& plainTwitter() {
  static auto* fake = new FakeTwitter(nullptr, kTwitterCallback);
  return *fake;
}

class TwitterRecorder : public InetProviderDelegate {
 public:
  void inetProvider_RequestTokenFinished(const std::map<std::string, std::string>& reply) override {
    calls.push_back("RequestTokenFinished");
    this->reply = reply;
  }
  void inetProvider_AccessTokenFinished(const std::map<std::string, std::string>& reply) override {
    calls.push_back("AccessTokenFinished");
    this->reply = reply;
  }
  void inetProvider_StatusesUpdateFinished() override { calls.push_back("StatusesUpdateFinished"); }
  bool handlesInetProviderErrors() const override { return true; }
  void inetProvider_Error(const std::string& message) override { calls.push_back("Error: " + message); }

  std::vector<std::string> calls;
  std::map<std::string, std::string> reply;
};

// Points the application at `fake` with its consumer for one test.
class TwitterWorld {
 public:
  explicit TwitterWorld(FakeTwitter& fake, const std::string& consumerSecret = FakeTwitter::kConsumerSecret) {
    setenv(TwitterEndpoints::kApiOriginVariable, fake.origin().c_str(), 1);
    setenv(TwitterEndpoints::kCallbackVariable, kTwitterCallback, 1);
    setenv(TwitterEndpoints::kConsumerKeyVariable, FakeTwitter::kConsumerKey, 1);
    setenv(TwitterEndpoints::kConsumerSecretVariable, consumerSecret.c_str(), 1);
    setenv(TwitterEndpoints::kCaFileVariable, twitterCertificates().caFile().c_str(), 1);
    setenv(TwitterEndpoints::kCookieDomainVariable, "twitter.test", 1);
    scope_.get().inetProvider = std::make_shared<InetProvider>();
    fake.clearRequests();
    fake.setCallbackWithoutVerifier(false);
    fake.setCallbackByRedirect(false);
  }
  ~TwitterWorld() {
    for (const char* variable :
         {TwitterEndpoints::kApiOriginVariable, TwitterEndpoints::kCallbackVariable,
          TwitterEndpoints::kConsumerKeyVariable, TwitterEndpoints::kConsumerSecretVariable,
          TwitterEndpoints::kCaFileVariable, TwitterEndpoints::kCookieDomainVariable}) {
      unsetenv(variable);
    }
  }
  InetProvider& provider() { return *scope_.get().inetProvider; }

 private:
  ScopedGlobals scope_;
};

}  // namespace quorlane::test
