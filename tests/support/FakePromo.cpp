/*
 * Runs two loopback servers: the plain site answers the help and promotion pages, and the HTTPS
 * service answers "/api/v1/adv" with a stored reply while handing every other path to the site's
 * handler, so promotion pages are also reachable from the service origin. The stored reply is
 * replaced by enable, setReply or setHangUp and copied under the mutex on each request, so a
 * change applies from the next request on.
 */
#include "support/FakePromo.h"

namespace quorlane::test {

FakePromo::FakePromo(const TestCertificates& certificates)
    : site_([](const FakeHttpRequest& r) { return handleSite(r); }),
      service_([this](const FakeHttpRequest& r) { return handleService(r); }, certificates.serverIdentity()) {
  // Until a test says otherwise, every advert request gets status 200 with the promotion disabled.
  setReply(200, R"({"body": {"enabled": false}})");
}

std::string FakePromo::pageUrl(const std::string& name, const std::string& query) const {
  // pageUrl("x", "a=1") gives the service origin plus "/promo/x?a=1"; an empty query adds no "?".
  return serviceOrigin() + "/promo/" + name + (query.empty() ? "" : "?" + query);
}

std::vector<FakeHttpRequest> FakePromo::pageRequests() const {
  std::vector<FakeHttpRequest> pages;
  for (auto& request : service_.requests()) {
    if (request.path().starts_with("/promo/")) pages.push_back(request);
  }
  return pages;
}

void FakePromo::enable(const std::string& url) {
  setReply(200, R"({"body": {"enabled": true, "url": ")" + url + R"("}})");
}

void FakePromo::setReply(int status, std::string body) {
  std::lock_guard lock(mutex_);
  reply_ = {status, "application/json", std::move(body)};
}

void FakePromo::setHangUp() {
  std::lock_guard lock(mutex_);
  reply_ = FakeHttpResponse::hangingUp();
}

FakeHttpResponse FakePromo::handleService(const FakeHttpRequest& request) {
  // This is why pageUrl and pageRequests use the service even though the page comes from
  // handleSite.
  if (request.path() != "/api/v1/adv") return handleSite(request);
  // The advert path accepts only GET; any other method gets a 404 rather than the stored reply.
  if (request.method != "GET") return {404, "text/plain", "no such request"};
  std::lock_guard lock(mutex_);
  return reply_;
}

FakeHttpResponse FakePromo::handleSite(const FakeHttpRequest& request) {
  const std::string html = "text/html; charset=utf-8";
  if (request.path() == "/help.php") {
    return {200, html, std::string("<html><head><title>") + kHelpTitle + "</title></head><body>Help</body></html>"};
  }
  // The script splits each "post" value at its first colon: "callbackHandler:Close" posts "Close"
  // to the handler named callbackHandler.
  if (request.path().starts_with("/promo/")) {
    return {200, html,
            "<html><head><title>Larkspan</title></head><body><p>Larkspan</p><script>"
            "window.addEventListener('load', function() {"
            "  new URLSearchParams(location.search).getAll('post').forEach(function(post) {"
            "    var colon = post.indexOf(':');"
            "    window.webkit.messageHandlers[post.slice(0, colon)].postMessage(post.slice(colon + 1));"
            "  });"
            "});</script></body></html>"};
  }
  return {404, "text/plain", "no such page"};
}

}  // namespace quorlane::test
