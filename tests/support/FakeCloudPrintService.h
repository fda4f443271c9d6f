#pragma once
// The cloud print service's three requests over HTTPS on loopback, with a
// certificate from a throw-away CA: "/cloudprint/search",
// "/cloudprint/printer" and "/cloudprint/submit". Only requests with the
// expected bearer token are served. The sign-in's token endpoint answers
// at "/token", trading the code only with the verifier of its challenge.

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "support/FakeGoogle.h"
#include "support/FakeHttpServer.h"
#include "support/FakeSignInPage.h"
#include "support/TestCertificates.h"

namespace quorlane::test {

class FakeCloudPrintService {
 public:
  // The Google account of the Drive and Gmail fake, so that one sign-in
  // serves all three. The sign-in's token endpoint at "/token" renews this
  // refresh token and trades this code of an interactive sign-in for it.
  static constexpr const char* kAccessToken = FakeGoogle::kAccessToken;
  static constexpr const char* kRefreshToken = FakeGoogle::kRefreshToken;
  static constexpr const char* kAuthorizationCode = FakeGoogle::kAuthorizationCode;
  // The given name in the identity token that trading the code answers.
  static constexpr const char* kGivenName = FakeGoogle::kGivenName;

  // The answers a test can hold half-sent.
  enum class Answer { Renewal, Search, Details };

  struct Submission {
    std::string contentType;  // the request's header
    std::string body;
  };

  explicit FakeCloudPrintService(const TestCertificates& certificates);
  ~FakeCloudPrintService();
  std::string url() const { return "https://" + server_.address(); }
  std::string tokenUrl() const;
  // The sign-in page, whose consent sends the browser to the request's
  // redirect address with the authorization code (or the refusal).
  FakeSignInPage& signInPage() { return signInPage_; }

  // The next single-printer reply has no printers.
  void setNoPrinterDetails(bool none);
  // Single-printer requests are refused inside the JSON reply with this
  // message (none: answered).
  void setRefusePrinterDetails(std::optional<std::string> message);
  // Answers of that kind are held half-sent until released, so a test can
  // act while one is surely under way; released() counts the held ones let go.
  void hold(Answer answer);
  void release(Answer answer);
  int released(Answer answer) const;
  // Renewals of the access token are refused with 503, as a service that
  // is down for a while does; the kept authorization stays good.
  void setRenewalsUnavailable(bool unavailable);
  // Submissions are refused inside the JSON reply.
  void setRefuseSubmissions(bool refuse);
  // How long it waits for more of a request before it drops it.
  void setPatience(std::chrono::milliseconds wait) { server_.setPatience(wait); }

  std::vector<Submission> submissions() const;
  std::vector<FakeHttpRequest> requests() const { return server_.requests(); }

 private:
  FakeHttpResponse handle(const FakeHttpRequest& request);
  // Holds `response` half-sent when answers of its kind are held.
  FakeHttpResponse held(Answer answer, FakeHttpResponse response);

  mutable std::mutex mutex_;
  bool noPrinterDetails_ = false;
  std::optional<std::string> refusePrinterDetails_;
  std::map<Answer, bool> holding_;
  std::map<Answer, int> released_;
  std::condition_variable releasedAnswers_;
  bool renewalsUnavailable_ = false;
  bool refuseSubmissions_ = false;
  std::vector<Submission> submissions_;
  FakeSignInPage signInPage_;
  FakeHttpServer server_;  // last: it serves on a thread that uses the rest
};

}  // namespace quorlane::test
