#pragma once
// The promotion service and the product's web site on loopback. The service
// answers over HTTPS with a certificate of the throw-away CA: "/api/v1/adv"
// with a settable reply (a status and a body, or a hang-up), and
// "/promo/NAME" with a promotion page whose script posts, once it has loaded,
// each "post" of its query in order ("?post=callbackHandler:Close&post=
// iTunesHandler:https://..." posts "Close", then the address). The site
// serves "/help.php", the help page, over plain HTTP.

#include <mutex>
#include <string>
#include <vector>

#include "support/FakeHttpServer.h"
#include "support/TestCertificates.h"

namespace quorlane::test {

class FakePromo {
 public:
  static constexpr const char* kHelpTitle = "Quorlane help";

  explicit FakePromo(const TestCertificates& certificates);

  // The service's origin ("https://127.0.0.1:port") and the site's ("http://...").
  std::string serviceOrigin() const { return "https://" + service_.address(); }
  std::string siteOrigin() const { return "http://" + site_.address(); }
  std::string pageUrl(const std::string& name, const std::string& query = {}) const;

  // The next replies of the service: enabled with this page address.
  void enable(const std::string& url);
  void setReply(int status, std::string body);
  void setHangUp();

  std::vector<FakeHttpRequest> serviceRequests() const { return service_.requests(); }
  std::vector<FakeHttpRequest> siteRequests() const { return site_.requests(); }
  // The service's requests for promotion pages.
  std::vector<FakeHttpRequest> pageRequests() const;

 private:
  FakeHttpResponse handleService(const FakeHttpRequest& request);
  static FakeHttpResponse handleSite(const FakeHttpRequest& request);

  mutable std::mutex mutex_;
  FakeHttpResponse reply_;
  FakeHttpServer site_;
  FakeHttpServer service_;  // last: it serves on a thread that uses the rest
};

}  // namespace quorlane::test
