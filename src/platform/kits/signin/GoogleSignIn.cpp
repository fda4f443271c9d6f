#include "platform/kits/signin/GoogleSignIn.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdlib>

#include "platform/foundation/Log.h"
#include "platform/foundation/http/HttpClient.h"
#include "platform/security/PasswordStore.h"

namespace quorlane::kits {

namespace {

std::string environment(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::string(value) : std::string(fallback);
}

// Percent-encodes all but the unreserved characters.
std::string formEncode(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::optional<std::string> queryValue(const std::string& url, const std::string& key) {
  auto query = url.find('?');
  if (query == std::string::npos) return std::nullopt;
  std::string rest = url.substr(query + 1);
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = rest.find('&', start);
    std::string pair = rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (pair.starts_with(key + "=")) return pair.substr(key.size() + 1);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return std::nullopt;
}

}  // namespace

GoogleSignIn& GoogleSignIn::sharedInstance() {
  static GoogleSignIn* instance = new GoogleSignIn();
  return *instance;
}

std::string GoogleSignIn::clientId() const { return environment(kClientIdVariable, kDefaultClientId); }

std::string GoogleSignIn::redirectWord() const {
  std::string id = clientId();
  return "com.googleusercontent.apps." + id.substr(0, id.find('.'));
}

std::string GoogleSignIn::authorizationUrl() const {
  std::string scopes;
  for (const auto& scope : scopes_) scopes += (scopes.empty() ? "" : " ") + scope;
  return environment(kAuthorizationUrlVariable, kDefaultAuthorizationUrl) + "?response_type=code&client_id=" +
         formEncode(clientId()) + "&redirect_uri=" + formEncode(redirectWord() + ":/oauth2redirect") +
         "&scope=" + formEncode(scopes);
}

bool GoogleSignIn::hasPreviousSignIn() const {
  return security::PasswordStore::shared().passwordForService(kPasswordService, clientId()).has_value();
}

void GoogleSignIn::signInSilently() {
  auto kept = security::PasswordStore::shared().passwordForService(kPasswordService, clientId());
  if (!kept) {
    report(std::nullopt, std::string("The user has not signed in before or has since signed out."));
    return;
  }
  requestToken("grant_type=refresh_token&client_id=" + formEncode(clientId()) + "&refresh_token=" + formEncode(*kept),
               *kept);
}

bool GoogleSignIn::handleURL(const std::string& url) {
  if (url.find(redirectWord()) == std::string::npos) return false;
  auto code = queryValue(url, "code");
  if (!code) {
    report(std::nullopt, queryValue(url, "error").value_or("The sign-in was cancelled."));
    return true;
  }
  requestToken("grant_type=authorization_code&client_id=" + formEncode(clientId()) + "&code=" + *code +
                   "&redirect_uri=" + formEncode(redirectWord() + ":/oauth2redirect"),
               std::nullopt);
  return true;
}

void GoogleSignIn::signOut() {
  security::PasswordStore::shared().deletePasswordForService(kPasswordService, clientId());
}

void GoogleSignIn::requestToken(const std::string& form, std::optional<std::string> keptRefreshToken) {
  HttpRequest request;
  request.method = "POST";
  request.url = environment(kTokenUrlVariable, kDefaultTokenUrl);
  request.caFile = environment(kCaFileVariable, "");
  request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  request.body.assign(form.begin(), form.end());
  HttpClient::shared().start(std::move(request), {nullptr, [this, kept = std::move(keptRefreshToken)](HttpResult result) {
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
                                 return report(std::nullopt, text("error_description")
                                                                 .value_or(text("error").value_or("Sign-in failed")));
                               }
                               auto refresh = text("refresh_token");
                               if (refresh) {
                                 security::PasswordStore::shared().setPassword(*refresh, kPasswordService, clientId());
                               }
                               report(GoogleUser{*access, refresh.value_or(kept.value_or(""))}, std::nullopt);
                             }});
}

void GoogleSignIn::report(const std::optional<GoogleUser>& user, const std::optional<std::string>& error) {
  if (error) QLOG_INFO("Google sign-in: {}", *error);
  if (auto delegate = delegate_.lock()) delegate->signIn_didSignInForUser(user, error);
}

}  // namespace quorlane::kits
