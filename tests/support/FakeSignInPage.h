#pragma once
// A service's sign-in page on loopback, in plain HTTP (the web engine trusts
// only the system's certificate authorities). The authorization page is a
// consent form that its own script submits, as a user who is signed in
// already would; the consent's answer sends the browser on to the program's
// redirect address, with a 302 or from a script of the answer page, the two
// ways the services end their sign-in. As an authorization server does, the
// redirect carries back the request's "state", and the code it grants is
// bound to the request's PKCE challenge, which the token endpoint checks
// through verifies(). Every request is recorded.

#include <atomic>
#include <mutex>
#include <functional>
#include <string>
#include <vector>

#include "support/FakeHttpServer.h"

namespace quorlane::test {

class FakeSignInPage {
 public:
  // Held: the consent page waits for a user who never decides.
  enum class Way { Http302, Script, Held };
  // The redirect address for an authorization request: the program's
  // redirect with the service's code or token when the user granted the
  // access, with the service's refusal when not.
  using Answer = std::function<std::string(const FakeHttpRequest& authorization, bool granted)>;

  explicit FakeSignInPage(Answer answer);

  // The authorization page (any path but the consent's answers there).
  std::string url(const std::string& path = "/authorize") const { return "http://" + server_.address() + path; }
  void setWay(Way way) { way_ = way; }
  // Whether the next consents grant the access (at first they do).
  void setGranting(bool granting) { granting_ = granting; }
  std::vector<FakeHttpRequest> requests() const { return server_.requests(); }
  // The authorization requests (the pages shown), in order.
  std::vector<FakeHttpRequest> authorizations() const;
  // Whether `tokenForm` (a token request's body) carries the verifier of the
  // S256 challenge the last granted code was asked with; a request that
  // asked with none needs none.
  bool verifies(const std::string& tokenForm) const;

 private:
  FakeHttpResponse handle(const FakeHttpRequest& request);

  Answer answer_;
  std::atomic<Way> way_{Way::Http302};
  std::atomic<bool> granting_{true};
  mutable std::mutex mutex_;
  std::string challenge_;  // of the last granted code
  FakeHttpServer server_;  // last: it serves on a thread that uses the rest
};

}  // namespace quorlane::test
