/*
 * Reads, sets and deletes the web engine's cookies through the shared browser's connection with
 * Storage calls. `cookies()` turns each entry of `Storage.getCookies` into a `WebCookie`,
 * `setCookie` sends one with `Storage.setCookies`, and `deleteCookies` picks a domain's cookies
 * from `cookies()` and sets them again already expired. Each call asks `Browser::shared()` anew,
 * so a missing engine gives empty, false or zero.
 */
#include "platform/web/WebCookieStore.h"

#include <algorithm>
#include <cctype>

#include "platform/foundation/TextCase.h"
#include "platform/web/Browser.h"

namespace quorlane::web {
namespace {

// Whether a cookie's domain (".example.com" or "example.com") lies in `domain`.
bool inDomain(std::string cookieDomain, const std::string& domain) {
  cookieDomain = lowercase(cookieDomain);
  if (cookieDomain.starts_with(".")) cookieDomain.erase(0, 1);
  std::string wanted = lowercase(domain);
  if (wanted.starts_with(".")) wanted.erase(0, 1);
  // An empty or "." domain matches nothing, so it never deletes every cookie.
  if (wanted.empty()) return false;
  // The dot before the suffix is required: "a.example.com" lies in "example.com", "badexample.com"
  // does not.
  return cookieDomain == wanted ||
         (cookieDomain.size() > wanted.size() && cookieDomain.ends_with("." + wanted));
}

nlohmann::json toJson(const WebCookie& cookie) {
  nlohmann::json json = {{"name", cookie.name},     {"value", cookie.value},   {"domain", cookie.domain},
                         {"path", cookie.path},     {"secure", cookie.secure}, {"httpOnly", cookie.httpOnly}};
  // A negative `expires` is left out, so the engine stores a session cookie.
  if (cookie.expires >= 0) json["expires"] = cookie.expires;
  return json;
}

}  // namespace

std::vector<WebCookie> WebCookieStore::cookies() {
  std::vector<WebCookie> result;
  auto browser = Browser::shared();
  if (!browser) return result;
  auto reply = browser->connection().call("Storage.getCookies");
  if (!reply.ok()) return result;
  for (const auto& entry : reply.result.value("cookies", nlohmann::json::array())) {
    WebCookie cookie;
    cookie.name = entry.value("name", std::string());
    cookie.value = entry.value("value", std::string());
    cookie.domain = entry.value("domain", std::string());
    cookie.path = entry.value("path", std::string("/"));
    // Session cookies become -1 whatever their `expires` says, matching `WebCookie`'s meaning of a
    // negative value.
    cookie.expires = entry.value("session", false) ? -1 : entry.value("expires", -1.0);
    cookie.secure = entry.value("secure", false);
    cookie.httpOnly = entry.value("httpOnly", false);
    result.push_back(std::move(cookie));
  }
  return result;
}

bool WebCookieStore::setCookie(const WebCookie& cookie, std::string* error) {
  auto browser = Browser::shared(error);
  if (!browser) return false;
  auto reply = browser->connection().call("Storage.setCookies", {{"cookies", nlohmann::json::array({toJson(cookie)})}});
  if (!reply.ok() && error) *error = *reply.error;
  return reply.ok();
}

int WebCookieStore::deleteCookies(const std::string& domain) {
  std::vector<WebCookie> doomed;
  for (auto& cookie : cookies()) {
    if (inDomain(cookie.domain, domain)) doomed.push_back(std::move(cookie));
  }
  if (doomed.empty()) return 0;
  // The engine drops a cookie that is set again already expired.
  auto expired = nlohmann::json::array();
  for (auto cookie : doomed) {
    // One second after 1970: long past, so the engine drops the cookie.
    cookie.expires = 1;
    cookie.value.clear();
    expired.push_back(toJson(cookie));
  }
  auto browser = Browser::shared();
  // A failed call reports 0 even though matching cookies were found.
  if (!browser || !browser->connection().call("Storage.setCookies", {{"cookies", expired}}).ok()) return 0;
  return int(doomed.size());
}

}  // namespace quorlane::web
