/*
 * Signs in to the Google account. signInSilently() renews the access token from the refresh token
 * kept in the password store. An interactive sign-in goes from beginAuthorization() to handleURL()
 * and trades the code with the PKCE verifier. Both paths go through requestToken(), which stores
 * each token request's task and reports the user, or an error, to the delegate through report().
 * signOut() cancels those tasks, clears the kept token and current user, and posts a notification.
 * renewing_ keeps a second silent renewal from starting while one is still in flight.
 */
#include "platform/kits/signin/GoogleSignIn.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/http/HttpClient.h"
#include "platform/kits/signin/OAuth.h"
#include "platform/security/PasswordStore.h"

namespace quorlane::kits {

namespace {

// The given name in the identity token's claims; the token's signature is the
// token endpoint's business, which answered over TLS.
std::optional<std::string> givenNameOf(const std::string& idToken) {
  auto first = idToken.find('.');
  // When no first dot is found, npos is searched from, which yields npos again and is rejected
  // below.
  auto second = idToken.find('.', first == std::string::npos ? first : first + 1);
  if (first == std::string::npos || second == std::string::npos) return std::nullopt;
  // The middle segment, between the first two dots, holds the claims: in "h.c.s" that is "c".
  auto claims = decodeBase64Url(idToken.substr(first + 1, second - first - 1));
  if (!claims) return std::nullopt;
  // Parsing without exceptions yields a discarded value on bad JSON. That is not an object, so it
  // gives no name.
  auto json = nlohmann::json::parse(*claims, nullptr, false);
  if (!json.is_object() || !json.contains("given_name") || !json["given_name"].is_string()) return std::nullopt;
  return json["given_name"].get<std::string>();
}

}  // namespace

GoogleSignIn& GoogleSignIn::sharedInstance() {
  // Allocated once and never deleted, so the token callbacks that capture `this` never outlive it.
  static GoogleSignIn* instance = new GoogleSignIn();
  return *instance;
}

std::string GoogleSignIn::clientId() const { return serviceSetting(kClientIdVariable, kDefaultClientId); }

// For a redirect word "com.googleusercontent.apps.42-x", the URI is
// "com.googleusercontent.apps.42-x:/oauth2redirect".
std::string GoogleSignIn::redirectURI() const { return redirectWord() + ":/oauth2redirect"; }

std::optional<std::string> GoogleSignIn::beginAuthorization() {
  if (!authorization_.begin(AuthorizationRequest::Flow::Code)) return std::nullopt;
  std::string scope;
  for (const auto& s : scopes_) scope += (scope.empty() ? "" : " ") + s;
  return serviceSetting(kAuthUrlVariable, kDefaultAuthUrl) + "?response_type=code&access_type=offline&client_id=" +
         formEncode(clientId()) + "&redirect_uri=" + formEncode(redirectURI()) + "&scope=" + formEncode(scope) +
         authorization_.queryParameters();
}

bool GoogleSignIn::isRedirect(const std::string& url) const { return url.starts_with(redirectWord() + ":"); }

std::string GoogleSignIn::redirectWord() const {
  std::string id = clientId();
  // Only the part before the first dot is kept: an identifier "42-x.apps.googleusercontent.com"
  // gives "com.googleusercontent.apps.42-x".
  return "com.googleusercontent.apps." + id.substr(0, id.find('.'));
}

bool GoogleSignIn::hasPreviousSignIn() const {
  return security::PasswordStore::shared().passwordForService(kPasswordService, clientId()).has_value();
}

void GoogleSignIn::signInSilently() {
  // The screens each ask as they open, often while the launch's own renewal
  // is under way: that one answers whoever is the delegate when it ends.
  if (renewing_) return;
  auto kept = security::PasswordStore::shared().passwordForService(kPasswordService, clientId());
  if (!kept) {
    // With nothing kept, the delegate hears the error at once, inside this call, and no request is
    // sent.
    report(std::nullopt, std::string("The user has not signed in before or has since signed out."));
    return;
  }
  renewing_ = true;
  // Passing the kept token marks the request as a renewal. The callback uses it to clear
  // renewing_, to sign out on invalid_grant and as a fallback refresh token.
  requestToken("grant_type=refresh_token&client_id=" + formEncode(clientId()) + "&refresh_token=" + formEncode(*kept),
               *kept);
}

bool GoogleSignIn::handleURL(const std::string& url) {
  if (!isRedirect(url)) return false;
  auto accepted = authorization_.accept(url);
  if (!accepted) return false;
  auto code = urlParameter(url, "code");
  if (!code) {
    // The accepted redirect carries no code, so its "error" parameter, or a cancellation message,
    // goes to the delegate.
    report(std::nullopt, urlParameter(url, "error").value_or("The sign-in was cancelled."));
    return true;
  }
  requestToken("grant_type=authorization_code&client_id=" + formEncode(clientId()) + "&code=" + formEncode(*code) +
                   "&redirect_uri=" + formEncode(redirectURI()) + "&code_verifier=" + accepted->codeVerifier,
               std::nullopt);
  return true;
}

void GoogleSignIn::signOut() {
  // A renewal started before the sign-out would otherwise sign the user in
  // again with its answer, and keep the refresh token that may come with it.
  bool waited = false;
  for (const auto& request : tokenRequests_) {
    // Checked before cancel(), so that only requests still unanswered count as someone waiting.
    waited = waited || !request->finished();
    request->cancel();
  }
  tokenRequests_.clear();
  renewing_ = false;
  currentUser_.reset();
  security::PasswordStore::shared().deletePasswordForService(kPasswordService, clientId());
  NotificationCenter::defaultCenter().post(kSignedOutNotification);
  // The delegate hears this only when a request was cut short. A sign-out with nothing pending
  // reports nothing.
  if (waited) report(std::nullopt, std::string("The user has signed out."));
}

void GoogleSignIn::disconnect() {
  // The service is told to drop the grant; the kept token goes either way.
  auto kept = security::PasswordStore::shared().passwordForService(kPasswordService, clientId());
  signOut();
  if (!kept) return;
  HttpRequest request;
  request.method = "POST";
  request.url = serviceSetting(kRevokeUrlVariable, kDefaultRevokeUrl);
  request.caFile = serviceSetting(kCaFileVariable, "");
  request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  std::string form = "token=" + formEncode(*kept);
  request.body.assign(form.begin(), form.end());
  // No callbacks are given, so the revoke's outcome is not reported.
  HttpClient::shared().start(std::move(request), {});
}

void GoogleSignIn::requestToken(const std::string& form, std::optional<std::string> keptRefreshToken) {
  HttpRequest request;
  request.method = "POST";
  request.url = serviceSetting(kTokenUrlVariable, kDefaultTokenUrl);
  request.caFile = serviceSetting(kCaFileVariable, "");
  request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  request.body.assign(form.begin(), form.end());
  // Finished tasks are pruned here, so the list holds only recent requests.
  std::erase_if(tokenRequests_, [](const auto& task) { return task->finished(); });
  tokenRequests_.push_back(HttpClient::shared().start(
      std::move(request), {nullptr, [this, kept = std::move(keptRefreshToken)](HttpResult result) {
                               // A renewal's flag is cleared on every outcome, so a later
                               // signInSilently() can send again.
                               if (kept) renewing_ = false;
                               if (result.error) return report(std::nullopt, result.error);
                               auto json = nlohmann::json::parse(result.response.body, nullptr, false);
                               auto text = [&](const char* key) -> std::optional<std::string> {
                                 if (!json.is_object() || !json.contains(key) || !json[key].is_string()) return {};
                                 return json[key].get<std::string>();
                               };
                               auto access = text("access_token");
                               if (!access) {
                                 // A refused renewal means the authorization is gone for good.
                                 if (kept && text("error") == std::string("invalid_grant")) signOut();
                                 // The service's description is preferred, then its error code,
                                 // then a generic message.
                                 return report(std::nullopt, text("error_description")
                                                                 .value_or(text("error").value_or("Sign-in failed")));
                               }
                               auto refresh = text("refresh_token");
                               if (refresh) {
                                 security::PasswordStore::shared().setPassword(*refresh, kPasswordService, clientId());
                               }
                               // The new refresh token if one came, else the kept one for a
                               // renewal, else empty.
                               GoogleUser user{*access, refresh.value_or(kept.value_or(""))};
                               if (auto id = text("id_token")) user.givenName = givenNameOf(*id);
                               // A renewal carries no identity token: the name stays.
                               if (!user.givenName && currentUser_) user.givenName = currentUser_->givenName;
                               currentUser_ = user;
                               report(user, std::nullopt);
                             }}));
}

void GoogleSignIn::report(const std::optional<GoogleUser>& user, const std::optional<std::string>& error) {
  if (error) QLOG_INFO("Google sign-in: {}", *error);
  if (auto delegate = delegate_.lock()) delegate->signIn_didSignInForUser(user, error);
}

}  // namespace quorlane::kits
