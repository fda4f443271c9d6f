/*
 * Serves a loopback imitation of Twitter's OAuth 1.0a sign-in and status update. The server thread
 * passes each request to handle, which calls respond; respond locks mutex_ and picks an endpoint
 * by path and method. The signed endpoints call verify, which rebuilds the signature base string
 * from the Authorization header, the query and any POST form body, and compares its HMAC-SHA1 with
 * the header's oauth_signature. The setters and statuses() share mutex_ with respond.
 * holdStatusAnswers makes handle hold back a status update's answer until releaseStatusAnswers,
 * but the status is already recorded by then.
 */
#include "support/FakeTwitter.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

namespace quorlane::test {

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Percent-encodes every byte except letters, digits and - . _ ~ as %XY with uppercase hex, as the
// signature base string needs. A space becomes %20, never +.
std::string percentEncode(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += char(c);
    } else {
      out += '%';
      // High nibble, then low nibble: byte 0x2C gives %2C.
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// Turns %XY into a byte only when two hex digits follow it, so "%4" at the end is copied as is.
// With plusIsSpace, which form fields use, + becomes a space; header values keep their +.
std::string percentDecode(const std::string& text, bool plusIsSpace) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += plusIsSpace && text[i] == '+' ? ' ' : text[i];
    }
  }
  return out;
}

// application/x-www-form-urlencoded, decoded.
Pairs formFields(const std::string& text) {
  Pairs fields;
  size_t start = 0;
  // Empty text yields no fields. Empty pieces between & are skipped, and a piece without = gets an
  // empty value, so "a=1&&b" gives (a,1),(b,"").
  while (start <= text.size() && !text.empty()) {
    size_t end = text.find('&', start);
    std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!part.empty()) {
      size_t equals = part.find('=');
      fields.emplace_back(percentDecode(part.substr(0, equals), true),
                          equals == std::string::npos ? "" : percentDecode(part.substr(equals + 1), true));
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return fields;
}

// The items of an "OAuth k="v", ..." header, decoded.
std::map<std::string, std::string> authorizationItems(const std::string& header) {
  std::map<std::string, std::string> items;
  // Any other scheme, or an absent header passed as "", gives no items; verify then reports an
  // unknown consumer key.
  if (!header.starts_with("OAuth ")) return items;
  std::string rest = header.substr(6);
  size_t start = 0;
  while (start < rest.size()) {
    size_t end = rest.find(',', start);
    std::string item = rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Strips the spaces after each comma, so k="v",k2="v2" and k="v", k2="v2" read the same.
    item.erase(0, item.find_first_not_of(' '));
    size_t equals = item.find('=');
    // Keeps only double-quoted values; equals + 3 leaves room for the = and both quotes. The value
    // is decoded without turning + into a space, and a repeated key keeps its last value.
    if (equals != std::string::npos && item.size() >= equals + 3 && item[equals + 1] == '"' && item.back() == '"') {
      items[item.substr(0, equals)] = percentDecode(item.substr(equals + 2, item.size() - equals - 3), false);
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return items;
}

// The 20-byte SHA-1 digest encodes to 28 Base64 characters plus the NUL that EVP_EncodeBlock
// appends, which fits the 64-byte buffer; written does not count the NUL.
std::string hmacSha1Base64(const std::string& key, const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha1(), key.data(), int(key.size()), reinterpret_cast<const unsigned char*>(text.data()), text.size(),
       digest, &length);
  unsigned char encoded[64];
  int written = EVP_EncodeBlock(encoded, digest, int(length));
  return std::string(reinterpret_cast<char*>(encoded), size_t(written));
}

// oauth and params are filled even when problem is set; problem stays empty only if every check
// passed.
struct Signed {
  std::map<std::string, std::string> oauth;  // the header's items
  std::map<std::string, std::string> params;  // every signed parameter
  std::optional<std::string> problem;
};

// Checks the request's signature as the protocol defines it. A parameter the
// header and the form both carry with one value counts once, as Twitter
// accepts it.
Signed verify(const FakeHttpRequest& request, const std::string& origin, const std::string& tokenSecret) {
  Signed result;
  result.oauth = authorizationItems(request.header("Authorization").value_or(""));
  // A multimap, so a name that occurs twice is signed twice. oauth_signature and realm never enter
  // the base string.
  std::multimap<std::string, std::string> all;
  for (const auto& [key, value] : result.oauth) {
    if (key != "oauth_signature" && key != "realm") all.emplace(key, value);
  }
  std::string query = request.target.find('?') == std::string::npos
                          ? std::string()
                          : request.target.substr(request.target.find('?') + 1);
  Pairs form = formFields(query);
  if (request.method == "POST") {
    auto body = formFields(request.body);
    form.insert(form.end(), body.begin(), body.end());
  }
  for (const auto& [key, value] : form) {
    auto range = all.equal_range(key);
    bool same = std::any_of(range.first, range.second, [&](const auto& entry) { return entry.second == value; });
    // An oauth_ parameter that the query or body repeats with the header's exact value is dropped,
    // so it is signed once. A different value, or any name without oauth_, stays and is signed as
    // well.
    if (!(key.starts_with("oauth_") && same)) all.emplace(key, value);
  }
  std::vector<std::string> normalized;
  for (const auto& [key, value] : all) {
    normalized.push_back(percentEncode(key) + "=" + percentEncode(value));
    // params keeps one value per name; for a repeated name, the last entry in multimap order (the
    // later form copy) wins.
    result.params[key] = value;
  }
  // Sorted as encoded name=value strings, so a=2 comes before b=1.
  std::sort(normalized.begin(), normalized.end());
  std::string parameterText;
  for (const auto& pair : normalized) parameterText += (parameterText.empty() ? "" : "&") + pair;
  // The method, the encoded origin plus path (without the query) and the encoded parameter string,
  // joined by &.
  const std::string base =
      request.method + "&" + percentEncode(origin + request.path()) + "&" + percentEncode(parameterText);
  // With an empty token secret the key ends in a bare &.
  const std::string key = percentEncode(FakeTwitter::kConsumerSecret) + "&" + percentEncode(tokenSecret);

  // Checked in this order, so a wrong consumer key is reported before a missing parameter or a bad
  // signature. operator[] inserts "" for absent names, which then fails each comparison.
  if (result.oauth["oauth_consumer_key"] != FakeTwitter::kConsumerKey) {
    result.problem = "Unknown consumer key";
  } else if (result.oauth["oauth_signature_method"] != "HMAC-SHA1" || result.oauth["oauth_nonce"].empty() ||
             result.oauth["oauth_timestamp"].empty()) {
    result.problem = "Missing OAuth parameters";
  } else if (result.oauth["oauth_signature"] != hmacSha1Base64(key, base)) {
    result.problem = "Failed to validate oauth signature and token";
  }
  return result;
}

FakeHttpResponse xmlError(const std::string& message, const FakeHttpRequest& request) {
  return {401, "application/xml; charset=utf-8",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<hash>\n  <error>" + message + "</error>\n  <request>" +
              request.path() + "</request>\n</hash>"};
}

FakeHttpResponse jsonError(int status, int code, const std::string& message) {
  return {status, "application/json; charset=utf-8",
          R"({"errors":[{"code":)" + std::to_string(code) + R"(,"message":")" + message + R"("}]})"};
}

FakeHttpResponse twitterPage(const std::string& body) { return {200, "text/html; charset=utf-8", body}; }

}  // namespace

// server_ is declared, and so built, last; by the time its thread can call handle, every other
// member exists.
FakeTwitter::FakeTwitter(const TestCertificates* certificates, std::string callbackUrl)
    : tls_(certificates != nullptr),
      callbackUrl_(std::move(callbackUrl)),
      server_([this](const FakeHttpRequest& r) { return handle(r); },
              certificates ? std::optional<TlsIdentity>(certificates->serverIdentity()) : std::nullopt, true) {}

// verify signs over this origin, so a client must sign with the same scheme and address it
// connects to.
std::string FakeTwitter::origin() const { return (tls_ ? "https://" : "http://") + server_.address(); }

void FakeTwitter::setCallbackWithoutVerifier(bool without) {
  // Locks because respond reads these settings on the server's thread.
  std::lock_guard lock(mutex_);
  callbackWithoutVerifier_ = without;
}

void FakeTwitter::setCallbackToken(std::string token) {
  std::lock_guard lock(mutex_);
  callbackToken_ = std::move(token);
}

void FakeTwitter::setCallbackByRedirect(bool redirect) {
  std::lock_guard lock(mutex_);
  callbackByRedirect_ = redirect;
}

std::vector<FakeTwitter::Status> FakeTwitter::statuses() const {
  std::lock_guard lock(mutex_);
  return statuses_;
}

void FakeTwitter::holdStatusAnswers() {
  std::lock_guard lock(mutex_);
  holdStatuses_ = true;
}

void FakeTwitter::releaseStatusAnswers() {
  {
    // The flag is cleared under the lock and waiters are woken after it is released; the wait's
    // predicate then sees false.
    std::lock_guard lock(mutex_);
    holdStatuses_ = false;
  }
  statusesReleased_.notify_all();
}

FakeHttpResponse FakeTwitter::handle(const FakeHttpRequest& request) {
  // respond has already recorded the status and released mutex_, so statuses() lists it and other
  // requests are still served during the wait. Every request to this path waits, refused ones too.
  FakeHttpResponse response = respond(request);
  if (request.path() == "/1.1/statuses/update.json") {
    std::unique_lock lock(mutex_);
    statusesReleased_.wait(lock, [this] { return !holdStatuses_; });
  }
  return response;
}

FakeHttpResponse FakeTwitter::respond(const FakeHttpRequest& request) {
  // Held for the whole answer, so a setting changed mid-request applies from the next request on.
  std::lock_guard lock(mutex_);
  const std::string path = request.path();
  if (path == "/oauth/request_token" && request.method == "POST") {
    auto check = verify(request, origin(), "");
    if (check.problem) return xmlError(*check.problem, request);
    // A request-token request must not carry oauth_token, and its callback must equal the
    // constructor's callbackUrl exactly.
    if (check.oauth.contains("oauth_token")) return xmlError("Request token asked with a token", request);
    if (check.oauth["oauth_callback"] != callbackUrl_) return xmlError("Callback URL not approved", request);
    return {200, "text/html; charset=utf-8",
            std::string("oauth_token=") + kRequestToken + "&oauth_token_secret=" + kRequestTokenSecret +
                "&oauth_callback_confirmed=true"};
  }
  if (path == "/oauth/authorize" && request.method == "GET") {
    const std::string token = std::string(kRequestToken);
    // Only a substring check: any target containing oauth_token= followed by the request token
    // passes.
    if (request.target.find("oauth_token=" + token) == std::string::npos) return twitterPage("<title>Error</title>No token");
    return twitterPage("<html><head><title>Authorize Quorlane</title></head><body>"
                "<form id=signin method=post action='/oauth/authorize'>"
                "<label for='username_or_email'>Username or email</label>"
                "<input id='username_or_email' name='session[username_or_email]'>"
                "<input type=hidden name=oauth_token value='" + token + "'>"
                "<input type=submit id=allow name=allow value='Authorize app'></form>"
                "<form id=deny method=post action='/oauth/authorize'>"
                "<input type=hidden name=oauth_token value='" + token + "'>"
                "<input type=submit id=cancel name=deny value='Cancel'></form></body></html>");
  }
  if (path == "/oauth/authorize" && request.method == "POST") {
    auto fields = formFields(request.body);
    // Any field named deny counts as Cancel, whatever its value.
    bool denied = std::any_of(fields.begin(), fields.end(), [](const auto& f) { return f.first == "deny"; });
    if (denied) return twitterPage("<title>Denied</title>You did not authorize the application.");
    // callbackToken_ starts as the request token. The result looks like
    // callback?oauth_token=T&oauth_verifier=V, or without the verifier part.
    std::string target = callbackUrl_ + "?oauth_token=" + callbackToken_;
    if (!callbackWithoutVerifier_) target += std::string("&oauth_verifier=") + kVerifier;
    if (callbackByRedirect_) return {302, "text/html", "", false, {{"Location", target}}};
    // Without the redirect setting, the page's script sends the browser on after 100 ms.
    return twitterPage("<html><head><title>Redirecting</title></head><body onload=\"setTimeout(function() { location.href = '" +
                target + "'; }, 100)\">Redirecting back to the application.</body></html>");
  }
  if (path == "/oauth/access_token" && request.method == "POST") {
    auto check = verify(request, origin(), "");
    if (check.problem) return xmlError(*check.problem, request);
    // params merges header items and form fields, so the token and the verifier may arrive in
    // either. This request is verified with an empty token secret.
    if (check.params["oauth_token"] != kRequestToken || check.params["oauth_verifier"] != kVerifier) {
      return xmlError("Invalid request token or verifier", request);
    }
    return {200, "text/html; charset=utf-8",
            std::string("oauth_token=") + kAccessToken + "&oauth_token_secret=" + kAccessTokenSecret +
                "&user_id=370773112&screen_name=anna"};
  }
  if (path == "/1.1/statuses/update.json" && request.method == "POST") {
    auto check = verify(request, origin(), kAccessTokenSecret);
    // Any failure, a wrong token included, gives code 32.
    if (check.problem || check.oauth["oauth_token"] != kAccessToken) return jsonError(401, 32, "Could not authenticate you.");
    const std::string text = check.params["status"];
    if (text == kDuplicateStatus) return jsonError(403, 187, "Status is a duplicate.");
    // Stores the body's decoded form fields as sent, next to the signed status text.
    statuses_.push_back({text, formFields(request.body)});
    return {200, "application/json; charset=utf-8", nlohmann::json{{"id", 240859602684612608}, {"text", text}}.dump()};
  }
  return {404, "text/plain", "no such page"};
}

}  // namespace quorlane::test
