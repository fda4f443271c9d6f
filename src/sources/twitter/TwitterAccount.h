#pragma once
// The user's Twitter access token pair. It lives in memory only, so every run
// starts unauthorised: the sign-in screen fills it, the request signer reads it.

#include <optional>
#include <string>

namespace quorlane {

class TwitterAccount {
 public:
  const std::optional<std::string>& oauthToken() const { return oauthToken_; }
  void setOauthToken(std::optional<std::string> token) { oauthToken_ = std::move(token); }
  const std::optional<std::string>& oauthTokenSecret() const { return oauthTokenSecret_; }
  void setOauthTokenSecret(std::optional<std::string> secret) { oauthTokenSecret_ = std::move(secret); }

  // The process-wide account, created empty on first use.
  static TwitterAccount& shared();

 private:
  std::optional<std::string> oauthToken_;
  std::optional<std::string> oauthTokenSecret_;
};

}  // namespace quorlane
