#pragma once
// OAuth 1.0a request signing with HMAC-SHA1 for Twitter. Every parameter of a
// request, form fields included, takes part in the signature; only the
// "oauth_" ones travel in the Authorization header. The nonce and the clock
// can be replaced, so a signature can be reproduced.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace quorlane {

class OAuth {
 public:
  // Parameter name to value, in the plain byte order the signature needs.
  using Parameters = std::map<std::string, std::string>;

  // The Authorization header value of a request to `url` (without query)
  // carrying `params`, signed with the configured consumer and, when given,
  // the token. Without a token an "oauth_token" among `params` is kept.
  static std::string getOAuthHeaderForUrl(const std::string& url, const Parameters& params, const std::string& method,
                                          const std::optional<std::string>& oauthToken,
                                          const std::optional<std::string>& oauthSecret);

  // The pieces of a signature, for callers that hold all parameters already.
  static std::string signatureBaseString(const std::string& method, const std::string& url, const Parameters& params);
  static std::string signature(const std::string& baseString, const std::string& consumerSecret,
                               const std::string& tokenSecret);

  // Replace the nonce and the time (seconds since 1970) of later signatures;
  // null returns to a fresh UUID and the clock's time.
  static void setNonceSource(std::function<std::string()> source);
  static void setTimestampSource(std::function<int64_t()> source);
};

}  // namespace quorlane
