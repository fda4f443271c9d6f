#pragma once
// The sign-in client of the cloud account: it keeps the authorization of an
// earlier interactive sign-in (its refresh token, in the password store,
// never in the clear) and renews the access token without the user. The
// interactive sign-in ends with a redirect back into the program, which the
// open-URL routing hands to handleURL; only the redirect of the sign-in
// started here, with its state, is taken, and its code is traded with the
// PKCE verifier. Main thread only.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/kits/signin/AuthorizationRequest.h"

namespace quorlane {
class HttpTask;
}

namespace quorlane::kits {

struct GoogleUser {
  std::string accessToken;
  std::string refreshToken;
  std::optional<std::string> givenName = std::nullopt;
};

class GoogleSignInDelegate {
 public:
  virtual ~GoogleSignInDelegate() = default;
  // The signed-in user, or the reason there is none.
  virtual void signIn_didSignInForUser(const std::optional<GoogleUser>& user, const std::optional<std::string>& error) = 0;
};

class GoogleSignIn {
 public:
  static constexpr const char* kTokenUrlVariable = "QUORLANE_GOOGLE_TOKEN_URL";
  static constexpr const char* kDefaultTokenUrl = "https://oauth2.googleapis.com/token";
  static constexpr const char* kCaFileVariable = "QUORLANE_CLOUDPRINT_CA";
  static constexpr const char* kAuthUrlVariable = "QUORLANE_GOOGLE_AUTH_URL";
  static constexpr const char* kDefaultAuthUrl = "https://accounts.google.com/o/oauth2/v2/auth";
  static constexpr const char* kRevokeUrlVariable = "QUORLANE_GOOGLE_REVOKE_URL";
  static constexpr const char* kDefaultRevokeUrl = "https://oauth2.googleapis.com/revoke";
  static constexpr const char* kClientIdVariable = "QUORLANE_GOOGLE_CLIENT_ID";
  static constexpr const char* kDefaultClientId =
      "817029463158-hw4nzk2ecg8ytl0fpd6smxr3vq9jua1b.apps.googleusercontent.com";
  // Where the kept authorization lives in the password store.
  static constexpr const char* kPasswordService = "google-signin";
  // Posted by a sign-out, so that the account's service clients drop its
  // access token and end their requests.
  static constexpr const char* kSignedOutNotification = "GoogleSignInSignedOut";

  static GoogleSignIn& sharedInstance();

  void setDelegate(std::weak_ptr<GoogleSignInDelegate> delegate) { delegate_ = std::move(delegate); }
  void setScopes(std::vector<std::string> scopes) { scopes_ = std::move(scopes); }
  const std::vector<std::string>& scopes() const { return scopes_; }
  std::string clientId() const;
  // The word that marks the sign-in's redirects: the client identifier's
  // domain reversed ("com.googleusercontent.apps.<number>").
  std::string redirectWord() const;

  // Starts an interactive sign-in: the service's authorization page for the
  // scopes set, redirecting to redirectURI() with a fresh state and code
  // challenge. None when it cannot start.
  std::optional<std::string> beginAuthorization();
  // Ends the interactive sign-in that waits: the user closed its page.
  void cancelAuthorization() { authorization_.cancel(); }
  std::string redirectURI() const;
  // Whether `url` is addressed to this client's redirect.
  bool isRedirect(const std::string& url) const;

  bool hasPreviousSignIn() const;
  // The user of the last successful sign-in of this run.
  const std::optional<GoogleUser>& currentUser() const { return currentUser_; }
  // Renews the access token from the kept authorization; the delegate hears
  // the result. While a renewal is under way a second sends nothing: the one
  // answer goes to the delegate of that moment.
  void signInSilently();
  // Takes the redirect of the interactive sign-in that waits; the delegate
  // hears the result. False, and nothing changes, when the URL is no
  // redirect or not that sign-in's.
  bool handleURL(const std::string& url);
  // Forgets the kept authorization and ends every token request under way,
  // so that no answer arriving later signs the user in again or is kept.
  // The delegate waiting for such an answer hears that the user signed out;
  // the account's service clients hear kSignedOutNotification.
  void signOut();
  // Signs out and asks the service to revoke the grant.
  void disconnect();

 private:
  GoogleSignIn() = default;
  void requestToken(const std::string& form, std::optional<std::string> keptRefreshToken);
  void report(const std::optional<GoogleUser>& user, const std::optional<std::string>& error);

  std::weak_ptr<GoogleSignInDelegate> delegate_;
  std::vector<std::string> scopes_;
  std::optional<GoogleUser> currentUser_;
  AuthorizationRequest authorization_{"Google"};
  bool renewing_ = false;
  // The renewals and code trades under way.
  std::vector<std::shared_ptr<HttpTask>> tokenRequests_;
};

}  // namespace quorlane::kits
