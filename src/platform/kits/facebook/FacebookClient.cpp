#include "platform/kits/facebook/FacebookClient.h"

#include <curl/curl.h>

#include <cstdlib>

#include "platform/foundation/Environment.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/http/HttpClient.h"
#include "platform/kits/facebook/FacebookLoginDialog.h"
#include "platform/security/PasswordStore.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"

namespace quorlane::kits {

namespace {

std::string withSlash(std::string url) {
  if (!url.empty() && url.back() != '/') url += '/';
  return url;
}

std::string escape(const std::string& text) {
  char* escaped = curl_easy_escape(nullptr, text.data(), int(text.size()));
  std::string out = escaped ? escaped : "";
  curl_free(escaped);
  return out;
}

std::string unescape(const std::string& text) {
  std::string spaced = text;
  for (char& c : spaced) {
    if (c == '+') c = ' ';
  }
  int length = 0;
  char* plain = curl_easy_unescape(nullptr, spaced.data(), int(spaced.size()), &length);
  std::string out = plain ? std::string(plain, size_t(length)) : "";
  curl_free(plain);
  return out;
}

std::string queryString(const std::map<std::string, std::string>& parameters) {
  std::string query;
  for (const auto& [key, value] : parameters) {
    query += query.empty() ? "" : "&";
    query += escape(key) + "=" + escape(value);
  }
  return query;
}

// The "key=value&..." pairs of a query or fragment, decoded.
std::map<std::string, std::string> parsePairs(const std::string& text) {
  std::map<std::string, std::string> pairs;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('&', start);
    if (end == std::string::npos) end = text.size();
    std::string pair = text.substr(start, end - start);
    auto equals = pair.find('=');
    if (equals != std::string::npos) pairs[unescape(pair.substr(0, equals))] = unescape(pair.substr(equals + 1));
    start = end + 1;
  }
  return pairs;
}

HttpRequest serviceRequest(const std::string& url) {
  HttpRequest request;
  request.url = url;
  request.caFile = env::text(FacebookClient::kCaFileVariable, "");
  request.idleLimit = std::chrono::seconds(30);
  request.maxResponseBytes = size_t(64) << 20;
  return request;
}

// The readable text of a failed Graph reply.
std::optional<std::string> graphError(const HttpResult& result, const nlohmann::json& body) {
  if (result.error) return *result.error;
  if (body.is_object() && body.contains("error")) {
    const auto& error = body["error"];
    if (error.is_object() && error.contains("message") && error["message"].is_string()) {
      return error["message"].get<std::string>();
    }
    return "The service answered with an error";
  }
  if (!body.is_object()) return "The service sent an unreadable answer";
  if (result.response.statusCode < 200 || result.response.statusCode >= 300) {
    return "The service answered with status " + std::to_string(result.response.statusCode);
  }
  return std::nullopt;
}

}  // namespace

FacebookClient& FacebookClient::shared() {
  static FacebookClient* client = new FacebookClient();
  return *client;
}

std::string FacebookClient::appId() const { return env::text(kAppIdVariable, kDefaultAppId); }
std::string FacebookClient::graphURL() const { return withSlash(env::text(kGraphUrlVariable, kDefaultGraphUrl)); }
std::string FacebookClient::dialogURL() const { return withSlash(env::text(kDialogUrlVariable, kDefaultDialogUrl)); }
std::string FacebookClient::redirectURI() const { return "fb" + appId() + "://authorize"; }

void FacebookClient::application_didFinishLaunching() {
  accessToken_ = security::PasswordStore::shared().passwordForService(kPasswordService, appId());
}

bool FacebookClient::application_openURL(const std::string& url) { return finishLogin(url); }

void FacebookClient::setAccessToken(std::optional<std::string> token) {
  accessToken_ = std::move(token);
  auto& store = security::PasswordStore::shared();
  if (accessToken_) {
    store.setPassword(*accessToken_, kPasswordService, appId());
  } else {
    store.deletePasswordForService(kPasswordService, appId());
  }
}

void FacebookClient::logIn(const std::vector<std::string>& permissions, const std::shared_ptr<ui::ViewController>& from,
                           LoginHandler handler) {
  if (loginHandler_) cancelLogin();
  loginHandler_ = std::move(handler);
  if (!loginRequest_.begin(AuthorizationRequest::Flow::Token)) {
    endLogin({.cancelled = false, .error = std::string("The login cannot start")});
    return;
  }
  std::string scope;
  for (const auto& permission : permissions) scope += (scope.empty() ? "" : ",") + permission;
  const std::string url = dialogURL() + "oauth?" +
                          queryString({{"client_id", appId()},
                                       {"redirect_uri", redirectURI()},
                                       {"response_type", "token"},
                                       {"scope", scope},
                                       {"state", loginRequest_.state()}});
  auto dialog = std::make_shared<FacebookLoginDialog>(url, redirectURI());
  auto navigation = std::make_shared<ui::NavigationController>(dialog);
  loginDialog_ = navigation;
  if (from) {
    from->presentViewController(navigation, true);
  } else {
    QLOG_WARN("No screen to show the login dialog from");
    endLogin({.cancelled = false, .error = std::string("The login dialog cannot be shown")});
  }
}

bool FacebookClient::finishLogin(const std::string& url) {
  const std::string redirect = redirectURI();
  if (!url.starts_with(redirect)) return false;
  // A late or repeated answer, or one of a login started elsewhere, is
  // refused here: nothing waits for it.
  if (!loginRequest_.accept(url)) return false;
  // The token comes in the fragment; errors come in the query or fragment.
  std::map<std::string, std::string> answer;
  auto query = url.find('?');
  auto hash = url.find('#');
  if (query != std::string::npos) {
    auto pairs = parsePairs(url.substr(query + 1, hash == std::string::npos ? std::string::npos : hash - query - 1));
    answer.insert(pairs.begin(), pairs.end());
  }
  if (hash != std::string::npos) {
    auto pairs = parsePairs(url.substr(hash + 1));
    answer.insert(pairs.begin(), pairs.end());
  }
  if (answer.count("error")) {
    if (answer["error"] == "access_denied" || answer["error_reason"] == "user_denied") {
      endLogin({.cancelled = true, .error = std::nullopt});
    } else {
      const std::string text = answer.count("error_description") ? answer["error_description"] : answer["error"];
      endLogin({.cancelled = false, .error = text});
    }
    return true;
  }
  if (answer["access_token"].empty()) {
    endLogin({.cancelled = false, .error = std::string("The login answer holds no access token")});
    return true;
  }
  setAccessToken(answer["access_token"]);
  endLogin({});
  return true;
}

void FacebookClient::cancelLogin() { endLogin({.cancelled = true, .error = std::nullopt}); }

void FacebookClient::endLogin(const FacebookLoginResult& result) {
  auto handler = std::move(loginHandler_);
  loginHandler_ = nullptr;
  loginRequest_.cancel();
  auto dialog = std::move(loginDialog_);
  loginDialog_ = nullptr;
  if (dialog && dialog->presentingViewController()) dialog->dismissViewControllerAnimated(true);
  if (handler) handler(result);
}

void FacebookClient::logOut() { setAccessToken(std::nullopt); }

std::shared_ptr<HttpTask> FacebookClient::graphRequest(const std::string& path,
                                                       const std::map<std::string, std::string>& parameters,
                                                       const std::string& method, GraphCompletion completion) {
  std::string url = graphURL() + path;
  if (!parameters.empty()) url += "?" + queryString(parameters);
  HttpRequest request = serviceRequest(url);
  request.method = method;
  // In a header, so the token never shows in an address that may be logged.
  if (accessToken_) request.headers.push_back({"Authorization", "OAuth " + *accessToken_});
  auto answer = [completion](HttpResult result) {
    auto body = nlohmann::json::parse(result.response.body, nullptr, false);
    if (auto error = graphError(result, body)) {
      completion(nlohmann::json(), error);
    } else {
      completion(body, std::nullopt);
    }
  };
  return HttpClient::shared().start(std::move(request), {.uploadProgress = nullptr, .completion = std::move(answer)});
}

void FacebookClient::loadCurrentProfile(int pictureSize, ProfileCompletion completion) {
  const std::string size = std::to_string(pictureSize);
  graphRequest("me", {{"fields", "id,name,picture.width(" + size + ").height(" + size + ")"}}, "GET",
               [completion](const nlohmann::json& result, const std::optional<std::string>& error) {
                 if (error) return completion(std::nullopt, error);
                 FacebookProfile profile;
                 profile.identifier = result.value("id", "");
                 profile.name = result.value("name", "");
                 if (result.contains("picture") && result["picture"].is_object()) {
                   const auto& data = result["picture"].value("data", nlohmann::json::object());
                   if (data.is_object()) profile.pictureURL = data.value("url", "");
                 }
                 completion(profile, std::nullopt);
               });
}

void FacebookClient::download(const std::string& url, DownloadCompletion completion) {
  if (!url.starts_with("https://") && !url.starts_with("http://")) {
    completion(std::nullopt, "Not a web address: " + url);
    return;
  }
  HttpClient::shared().start(serviceRequest(url), {.uploadProgress = nullptr,
                                                   .completion = [completion](HttpResult result) {
                                                     if (result.error) return completion(std::nullopt, result.error);
                                                     const long status = result.response.statusCode;
                                                     if (status < 200 || status >= 300) {
                                                       return completion(std::nullopt,
                                                                         "Download failed with status " +
                                                                             std::to_string(status));
                                                     }
                                                     completion(std::move(result.response.body), std::nullopt);
                                                   }});
}

std::string FacebookClient::feedDialogURL(const std::string& link) const {
  return dialogURL() + "feed?" +
         queryString({{"app_id", appId()}, {"display", "page"}, {"link", link}, {"redirect_uri", link}});
}

void FacebookClient::showShareDialog(const std::string& link) {
  // The service's own program ("fbapi://") does not exist on this desktop:
  // the feed dialog always opens in the browser.
  ui::Application::shared().openURL(feedDialogURL(link));
}

}  // namespace quorlane::kits
