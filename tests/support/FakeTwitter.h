#pragma once
// Twitter's OAuth 1.0a sign-in and status update on loopback, over HTTPS with
// the test CA (or plain HTTP for the web engine, which trusts only the
// system's authorities). Every request's signature is checked against the
// consumer secret and the token secret the request must be signed with,
// computed here from the protocol's rules; a bad one is refused the way
// Twitter refuses it.
//
//   POST /oauth/request_token   -> the request token (needs oauth_callback)
//   GET  /oauth/authorize       -> a sign-in page with Authorize and Deny forms
//   POST /oauth/authorize       -> Authorize: a page that goes to the callback
//                                  address; Deny: a "denied" page
//   POST /oauth/access_token    -> the access token (needs the verifier)
//   POST /1.1/statuses/update.json -> the new status, or Twitter's JSON error

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "support/FakeHttpServer.h"
#include "support/TestCertificates.h"

namespace quorlane::test {

class FakeTwitter {
 public:
  static constexpr const char* kConsumerKey = "Qz1evFS4wEEPTGEFPHBog9x7K";
  static constexpr const char* kConsumerSecret = "kAcSOqF21Fu85e7zjz7ZN2U4ZRhfV3WpwPAoE3Z7kBw0123456";
  static constexpr const char* kRequestToken = "req-token-1";
  static constexpr const char* kRequestTokenSecret = "req-secret-1";
  static constexpr const char* kVerifier = "verifier-1";
  static constexpr const char* kAccessToken = "370773112-access";
  static constexpr const char* kAccessTokenSecret = "access-secret-1";
  // A status with this text is refused as a duplicate.
  static constexpr const char* kDuplicateStatus = "already said";

  // HTTPS with `certificates`, or plain HTTP without.
  explicit FakeTwitter(const TestCertificates* certificates, std::string callbackUrl);
  std::string origin() const;

  // The callback the Authorize form leads to carries the token only.
  void setCallbackWithoutVerifier(bool without);
  // The callback names this token instead of the request token handed out.
  void setCallbackToken(std::string token);
  // The authorization's answer sends the browser to the callback with a 302
  // instead of from a script of its page.
  void setCallbackByRedirect(bool redirect);

  struct Status {
    std::string text;
    std::vector<std::pair<std::string, std::string>> form;  // decoded, as sent
  };
  std::vector<Status> statuses() const;
  // While held, a status is taken (statuses() lists it) but its answer
  // waits until release.
  void holdStatusAnswers();
  void releaseStatusAnswers();
  std::vector<FakeHttpRequest> requests() const { return server_.requests(); }
  void clearRequests() { server_.clearRequests(); }

 private:
  FakeHttpResponse handle(const FakeHttpRequest& request);
  FakeHttpResponse respond(const FakeHttpRequest& request);

  bool tls_;
  std::string callbackUrl_;
  mutable std::mutex mutex_;
  bool callbackWithoutVerifier_ = false;
  bool callbackByRedirect_ = false;
  std::string callbackToken_ = kRequestToken;
  std::vector<Status> statuses_;
  bool holdStatuses_ = false;
  std::condition_variable statusesReleased_;
  FakeHttpServer server_;  // last: it serves on a thread that uses the rest
};

}  // namespace quorlane::test
