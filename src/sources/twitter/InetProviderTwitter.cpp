// The Twitter requests of InetProvider: the OAuth 1.0a token exchange and
// status updates, every one signed with OAuth.

#include <cstdio>

#include "connectivity/online/InetProvider.h"
#include "core/util/XmlElement.h"
#include "platform/web/WebCookieStore.h"
#include "sources/twitter/FormPairs.h"
#include "sources/twitter/OAuth.h"
#include "sources/twitter/TwitterAccount.h"
#include "sources/twitter/TwitterEndpoints.h"

namespace quorlane {

namespace {

std::string bodyText(const InetRequest& request) {
  const auto& body = request.receivedData();
  return std::string(body.begin(), body.end());
}

std::string coordinate(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%f", value);
  return text;
}

}  // namespace

void InetProvider::startTwitterRequest(const std::string& url, Delegate delegate, InetRequest::Action successAction,
                                       const std::optional<TwitterParameters>& params, bool usePost, bool skipAuth) {
  TwitterParameters parameters = params.value_or(TwitterParameters{});
  const std::string method = usePost ? "POST" : "GET";
  std::string header;
  if (skipAuth) {
    header = OAuth::getOAuthHeaderForUrl(url, parameters, method, std::nullopt, std::nullopt);
  } else {
    const auto& account = TwitterAccount::shared();
    header = OAuth::getOAuthHeaderForUrl(url, parameters, method, account.oauthToken(), account.oauthTokenSecret());
  }
  Parameters form(parameters.begin(), parameters.end());
  startRequest(url, std::move(delegate), successAction, form, {{"Authorization", header}}, usePost,
               TwitterEndpoints::caFile());
}

void InetProvider::startTwitterApiRequest(const std::string& path, Delegate delegate,
                                          InetRequest::Action successAction,
                                          const std::optional<TwitterParameters>& params, bool usePost) {
  startTwitterRequest(TwitterEndpoints::apiOrigin() + "/1.1/" + path + ".json", std::move(delegate), successAction,
                      params, usePost, false);
}

void InetProvider::startRequestToken(Delegate delegate) {
  startTwitterRequest(TwitterEndpoints::apiOrigin() + "/oauth/request_token", std::move(delegate),
                      &InetProvider::endRequestToken, std::nullopt, true, true);
}

void InetProvider::endRequestToken(InetRequest& request) {
  auto reply = readAccessResponse(request);
  if (auto delegate = request.delegate(); reply && delegate) delegate->inetProvider_RequestTokenFinished(*reply);
}

void InetProvider::startAccessToken(Delegate delegate, const std::string& oauthToken,
                                    const std::string& oauthVerifier) {
  startTwitterRequest(TwitterEndpoints::apiOrigin() + "/oauth/access_token", std::move(delegate),
                      &InetProvider::endAccessToken,
                      TwitterParameters{{"oauth_token", oauthToken}, {"oauth_verifier", oauthVerifier}}, true, true);
}

void InetProvider::endAccessToken(InetRequest& request) {
  auto reply = readAccessResponse(request);
  if (!reply) return;
  // The sign-in's session in the web engine is no longer needed; other
  // sites' cookies stay.
  web::WebCookieStore::deleteCookies(TwitterEndpoints::cookieDomain());
  if (auto delegate = request.delegate()) delegate->inetProvider_AccessTokenFinished(*reply);
}

void InetProvider::startStatusesUpdate(Delegate delegate, const std::optional<std::string>& status,
                                       const std::optional<std::string>& inReplyToStatusId, double lat, double lng,
                                       const std::optional<std::string>& placeId, bool displayCoordinates) {
  TwitterParameters params;
  if (status) params["status"] = *status;
  if (inReplyToStatusId) params["in_reply_to_status_id"] = *inReplyToStatusId;
  if (lat != 0) params["lat"] = coordinate(lat);
  if (lng != 0) params["long"] = coordinate(lng);
  if (placeId) params["place_id"] = *placeId;
  if (displayCoordinates) params["display_coordinates"] = "true";
  params["include_entities"] = "true";
  startTwitterApiRequest("statuses/update", std::move(delegate), &InetProvider::endStatusesUpdate, params, true);
}

void InetProvider::endStatusesUpdate(InetRequest& request) {
  auto reply = getResponse(request);
  if (auto delegate = request.delegate(); reply && delegate) delegate->inetProvider_StatusesUpdateFinished();
}

std::optional<InetProvider::TwitterParameters> InetProvider::readAccessResponse(InetRequest& request) {
  const std::string text = bodyText(request);
  if (request.response().statusCode == 200) {
    auto pairs = formPairs(text);
    if (pairs.contains("oauth_token") && pairs.contains("oauth_token_secret")) return pairs;
    reportError("Unexpected response from Twitter", request.delegate());
    return std::nullopt;
  }
  auto root = XmlElement::elementWithData(request.receivedData());
  auto error = root && root->name() == "hash" ? root->getChild("error") : nullptr;
  if (error && !error->innerText().empty()) {
    reportError(error->innerText(), request.delegate(), InetFailure::Refused);
  } else {
    reportError("Incorrect username or password", request.delegate(), InetFailure::Refused);
  }
  return std::nullopt;
}

std::optional<nlohmann::json> InetProvider::getResponse(InetRequest& request) {
  auto json = nlohmann::json::parse(bodyText(request), nullptr, false);
  if (request.response().statusCode == 200) {
    if (json.is_object()) return json;
    reportError("Failed to parse response", request.delegate());
    return std::nullopt;
  }
  std::string message = "Client error";
  if (json.is_object()) {
    auto error = json.find("error");
    auto errors = json.find("errors");
    if (error != json.end() && error->is_string()) {
      message = error->get<std::string>();
    } else if (errors != json.end() && errors->is_array() && !errors->empty() && (*errors)[0].is_object()) {
      auto first = (*errors)[0].find("message");
      if (first != (*errors)[0].end() && first->is_string()) message = first->get<std::string>();
    }
  }
  reportError(message, request.delegate(), InetFailure::Refused);
  return std::nullopt;
}

}  // namespace quorlane
