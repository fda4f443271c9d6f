/*
 * Talks to the Dropbox HTTP API through ServiceCall and keeps the account token in the password
 * store, keyed by the app key. Linking is beginAuthorization followed by handleRedirectURL with
 * the redirect. listFolder and download both build their request with apiRequest, which adds the
 * stored token as a bearer header, and both turn failures into a DropboxError with errorOf. The
 * app key and every base URL come from serviceSetting, named by the k...Variable constants with
 * the k...Default values.
 */
#include "platform/kits/dropbox/DropboxClient.h"

#include "platform/kits/signin/OAuth.h"
#include "platform/security/PasswordStore.h"

namespace quorlane::kits {

DropboxClient& DropboxClient::shared() {
  static DropboxClient* client = new DropboxClient();
  return *client;
}

std::string DropboxClient::appKey() const { return serviceSetting(kAppKeyVariable, kDefaultAppKey); }

std::string DropboxClient::redirectScheme() const { return "db-" + appKey(); }

// Returns none when authorization_ refuses to begin. Otherwise the URL carries the app key, the
// form-encoded redirect "db-<key>://2/token" and the request's own query parameters.
std::optional<std::string> DropboxClient::beginAuthorization() {
  if (!authorization_.begin(AuthorizationRequest::Flow::Token)) return std::nullopt;
  return serviceSetting(kAuthUrlVariable, kDefaultAuthUrl) + "?response_type=token&client_id=" +
         formEncode(appKey()) + "&redirect_uri=" + formEncode(redirectScheme() + "://2/token") +
         authorization_.queryParameters();
}

bool DropboxClient::handleRedirectURL(const std::string& url) {
  // Checks run in order: the scheme, then whether the redirect answers the waiting request, then a
  // non-empty access_token. The result is whether the password store kept the token.
  if (!url.starts_with(redirectScheme() + "://")) return false;
  if (!authorization_.accept(url)) return false;
  auto token = urlParameter(url, "access_token");
  if (!token || token->empty()) return false;
  return security::PasswordStore::shared().setPassword(*token, kPasswordService, appKey());
}

bool DropboxClient::isLinked() const {
  return security::PasswordStore::shared().passwordForService(kPasswordService, appKey()).has_value();
}

void DropboxClient::unlink() { security::PasswordStore::shared().deletePasswordForService(kPasswordService, appKey()); }

HttpRequest DropboxClient::apiRequest(const std::string& url, const nlohmann::json& argument, bool inHeader) const {
  HttpRequest request;
  request.method = "POST";
  request.url = url;
  request.caFile = cloudCaFile();
  // Without a stored token the request goes out with no Authorization header.
  if (auto token = security::PasswordStore::shared().passwordForService(kPasswordService, appKey())) {
    request.headers.emplace_back("Authorization", "Bearer " + *token);
  }
  // Downloads take their argument in a header (ASCII only: other characters
  // are escaped by the JSON writer), listings in the body.
  std::string text = argument.dump(-1, ' ', true);
  if (inHeader) {
    request.headers.emplace_back("Dropbox-API-Arg", text);
  } else {
    request.headers.emplace_back("Content-Type", "application/json");
    request.body.assign(text.begin(), text.end());
  }
  return request;
}

DropboxError DropboxClient::errorOf(const ServiceReply& reply) {
  DropboxError error;
  error.description = reply.error.value_or("");
  // Anything but a 409 keeps the transport's error text and the Network kind.
  if (reply.status != 409) return error;
  // A 409 is the route's own error: {"error": {".tag": "path", "path": {".tag": "not_found"}}}.
  auto json = reply.json();
  if (!json.is_object() || !json.contains("error") || !json["error"].is_object()) return error;
  const auto& route = json["error"];
  // A 409 without a path part stays Network, with the reply's own error text.
  if (!route.contains("path")) return error;
  error.kind = DropboxError::Kind::Route;
  const auto& path = route["path"];
  // A tagged path reduces to its tag; any other path value is kept as its JSON text.
  error.description = path.is_object() && path.contains(".tag") && path[".tag"].is_string()
                          ? path[".tag"].get<std::string>()
                          : path.dump();
  return error;
}

std::optional<std::vector<nlohmann::json>> DropboxClient::entriesOf(const nlohmann::json& reply) {
  if (!reply.is_object() || !reply.contains("entries") || !reply["entries"].is_array()) return std::nullopt;
  std::vector<nlohmann::json> entries;
  for (const auto& entry : reply["entries"]) {
    // Entries that are not objects are dropped, so a listing of only such entries gives an empty
    // vector rather than none.
    if (entry.is_object()) entries.push_back(entry);
  }
  return entries;
}

std::shared_ptr<ServiceCall> DropboxClient::listFolder(const std::string& path, ListCompletion completion) {
  auto request = apiRequest(serviceSetting(kApiUrlVariable, kDefaultApiUrl) + "/2/files/list_folder",
                            {{"path", path}}, false);
  return ServiceCall::start(std::move(request), 0, [completion = std::move(completion)](ServiceReply reply) {
    // A failed call gives no entries. A reply without an entries array counts as a network
    // failure.
    if (reply.error) return completion({}, errorOf(reply));
    auto entries = entriesOf(reply.json());
    if (!entries) return completion({}, DropboxError{DropboxError::Kind::Network, "The service's reply is not readable."});
    completion(*entries, std::nullopt);
  });
}

std::shared_ptr<ServiceCall> DropboxClient::download(const std::string& path, const std::filesystem::path& destination,
                                                     ServiceCall::Progress progress, DownloadCompletion completion) {
  auto request = apiRequest(serviceSetting(kContentUrlVariable, kDefaultContentUrl) + "/2/files/download",
                            {{"path", path}}, true);
  // The body goes to `destination` rather than into the reply, so completion learns only success
  // or the error.
  request.responseFile = destination;
  return ServiceCall::start(
      std::move(request), 0,
      [completion = std::move(completion)](ServiceReply reply) {
        if (reply.error) return completion(errorOf(reply));
        completion(std::nullopt);
      },
      std::move(progress));
}

}  // namespace quorlane::kits
