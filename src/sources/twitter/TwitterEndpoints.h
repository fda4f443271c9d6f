#pragma once
// Where Twitter is reached and how this application names itself there. All
// of them are deployment values read from the environment, so tests and
// private installations reach their own servers; the consumer key and secret
// have no built-in value and must be configured for signing to succeed.

#include <filesystem>
#include <string>

namespace quorlane {

class TwitterEndpoints {
 public:
  static constexpr const char* kApiOriginVariable = "QUORLANE_TWITTER_API";
  static constexpr const char* kDefaultApiOrigin = "https://api.twitter.com";
  static constexpr const char* kCallbackVariable = "QUORLANE_TWITTER_CALLBACK";
  static constexpr const char* kDefaultCallback = "http://twitter-callback.quorlane.invalid/authorized";
  static constexpr const char* kMobileHomeVariable = "QUORLANE_TWITTER_MOBILE_HOME";
  static constexpr const char* kDefaultMobileHome = "http://mobile.twitter.com/";
  static constexpr const char* kCookieDomainVariable = "QUORLANE_TWITTER_COOKIE_DOMAIN";
  static constexpr const char* kDefaultCookieDomain = "twitter.com";
  static constexpr const char* kConsumerKeyVariable = "QUORLANE_TWITTER_CONSUMER_KEY";
  static constexpr const char* kConsumerSecretVariable = "QUORLANE_TWITTER_CONSUMER_SECRET";
  static constexpr const char* kCaFileVariable = "QUORLANE_TWITTER_CA";

  // Without a trailing "/".
  static std::string apiOrigin();
  // Signed in as "oauth_callback"; the sign-in screen catches navigation to it.
  static std::string callbackUrl();
  // The mobile home page, where a sign-in that lost its way lands.
  static std::string mobileHomeUrl();
  // The domain whose cookies the sign-in clears.
  static std::string cookieDomain();
  static std::string consumerKey();
  static std::string consumerSecret();
  // Certificate authorities trusted instead of the system's; empty: the system's.
  static std::filesystem::path caFile();
};

}  // namespace quorlane
