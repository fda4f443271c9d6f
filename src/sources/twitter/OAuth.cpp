#include "sources/twitter/OAuth.h"

#include <glib.h>

#include <chrono>

#include "core/util/Base64.h"
#include "core/util/Utils.h"
#include "platform/foundation/Clock.h"
#include "sources/twitter/TwitterEndpoints.h"

namespace quorlane {

namespace {

std::function<std::string()>& nonceSource() {
  static std::function<std::string()> source;
  return source;
}

std::function<int64_t()>& timestampSource() {
  static std::function<int64_t()> source;
  return source;
}

std::string nonce() { return nonceSource() ? nonceSource()() : Utils::GUID(); }

int64_t timestamp() {
  if (timestampSource()) return timestampSource()();
  auto since1970 = Clock::current().wallNow().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::seconds>(since1970).count();
}

std::string enc(const std::string& text) { return Utils::RFC3986EncodeString(text); }

}  // namespace

void OAuth::setNonceSource(std::function<std::string()> source) { nonceSource() = std::move(source); }
void OAuth::setTimestampSource(std::function<int64_t()> source) { timestampSource() = std::move(source); }

std::string OAuth::signatureBaseString(const std::string& method, const std::string& url, const Parameters& params) {
  std::string base = method + "&" + enc(url) + "&";
  bool first = true;
  for (const auto& [key, value] : params) {
    if (!first) base += "%26";
    first = false;
    base += enc(key) + "%3D" + enc(enc(value));
  }
  return base;
}

std::string OAuth::signature(const std::string& baseString, const std::string& consumerSecret,
                             const std::string& tokenSecret) {
  const std::string key = consumerSecret + "&" + tokenSecret;
  GHmac* hmac = g_hmac_new(G_CHECKSUM_SHA1, reinterpret_cast<const guchar*>(key.data()), key.size());
  g_hmac_update(hmac, reinterpret_cast<const guchar*>(baseString.data()), gssize(baseString.size()));
  guint8 digest[20];
  gsize length = sizeof digest;
  g_hmac_get_digest(hmac, digest, &length);
  g_hmac_unref(hmac);
  return Base64::encodeBase64WithData(digest, length).value_or("");
}

std::string OAuth::getOAuthHeaderForUrl(const std::string& url, const Parameters& params, const std::string& method,
                                        const std::optional<std::string>& oauthToken,
                                        const std::optional<std::string>& oauthSecret) {
  Parameters signed_ = params;
  signed_["oauth_consumer_key"] = TwitterEndpoints::consumerKey();
  signed_["oauth_nonce"] = nonce();
  signed_["oauth_signature_method"] = "HMAC-SHA1";
  signed_["oauth_timestamp"] = std::to_string(timestamp());
  if (oauthToken) signed_["oauth_token"] = *oauthToken;
  signed_["oauth_version"] = "1.0";
  if (url.ends_with("request_token")) signed_["oauth_callback"] = TwitterEndpoints::callbackUrl();

  std::string signatureValue =
      signature(signatureBaseString(method, url, signed_), TwitterEndpoints::consumerSecret(), oauthSecret.value_or(""));
  signed_["oauth_signature"] = signatureValue;

  std::string header = "OAuth ";
  bool first = true;
  for (const auto& [key, value] : signed_) {
    if (!key.starts_with("oauth_")) continue;
    if (!first) header += ", ";
    first = false;
    header += key + "=\"" + enc(value) + "\"";
  }
  return header;
}

}  // namespace quorlane
