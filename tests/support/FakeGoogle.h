#pragma once
// Google's sign-in, Drive and Gmail interfaces over HTTPS on loopback, with a
// certificate from the test CA, answering only the bearer token it handed
// out; the code is traded only with the verifier of its sign-in's challenge.
// Drive: a root listed in two pages (the second refused once with 503 each
// time before it is served), a folder, files to download or export, and
// a folder whose listing fails. Gmail: four labels out of order, a label of 25 messages in pages of 20, an
// empty label, and messages with parts and a PDF attachment. Message gets are
// answered concurrently, the later ones of a page first. Any body can be
// slowed; every request is recorded.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/DownloadFaults.h"
#include "support/FakeHttpServer.h"
#include "support/FakeSignInPage.h"
#include "support/TestCertificates.h"

namespace quorlane::test {

class FakeGoogle {
 public:
  static constexpr const char* kAccessToken = "ya29.fake-google";
  static constexpr const char* kRefreshToken = "rt.fake-google";
  static constexpr const char* kAuthorizationCode = "code.fake-google";
  static constexpr const char* kGivenName = "Ada";
  // Drive identifiers.
  static constexpr const char* kFolderId = "folder-work";
  static constexpr const char* kBrokenFolderId = "folder-broken";
  static constexpr const char* kSlowFileId = "file-slow";
  // Gmail labels.
  static constexpr const char* kInbox = "INBOX";
  static constexpr const char* kEmptyLabel = "Label_empty";
  static constexpr int kInboxMessages = 25;

  // The identity token that trading the code answers: unsigned, naming kGivenName.
  static std::string identityToken();

  explicit FakeGoogle(const TestCertificates& certificates);
  std::string url() const { return "https://" + server_.address(); }
  // The sign-in page, whose consent sends the browser to the request's
  // redirect address with the authorization code (or the refusal).
  FakeSignInPage& signInPage() { return signInPage_; }
  // The settings (environment variables and their values) that point the
  // program's Google sign-in and APIs here.
  std::vector<std::pair<std::string, std::string>> settings() {
    return {{"QUORLANE_GOOGLE_AUTH_URL", signInPage_.url("/o/oauth2/v2/auth")},
            {"QUORLANE_GOOGLE_TOKEN_URL", url() + "/token"},
            {"QUORLANE_GOOGLE_REVOKE_URL", url() + "/revoke"},
            {"QUORLANE_GOOGLE_API_URL", url()}};
  }

  // The PDF every download and export answers with.
  const std::vector<uint8_t>& pdfBytes() const { return pdf_; }
  // Each message get waits this long before answering; later messages of a
  // page wait a little less, so replies come out of order.
  void setMessageDelay(std::chrono::milliseconds delay);
  // The slow file's body (and the stalling attachment's) stops half-way
  // until the program hangs up: the user cancelled, or its idle limit ran out.
  void setSlowBodyStalls(bool stalls) { slowBodyStalls_ = stalls; }
  // How the next downloads and exports of a file (by its identifier) fail;
  // the refusal is the service's 500 "Backend Error".
  DownloadFaults& downloadFaults() { return downloadFaults_; }
  // Gmail gains labels that go wrong: "Failing" (its list refused with 500
  // "Backend Error" the first three times: one request and its retries),
  // "Partial" (one of its messages is not found; another, "Scan", carries
  // attachments that cannot be opened, that are refused with 500, that
  // stalls as the slow body does, and report.pdf), "Scanned" (that mail
  // alone), "Short" (13 mails, one page), "Pages" (the inbox's first
  // page, then a next page refused like "Failing"'s list) and "Structures"
  // (a page nested in mixed, related and alternative beside deep.pdf, and a
  // plain text with addresses in angle brackets).
  void addTroubledLabels() { troubledLabels_ = true; }
  // Renewals of the access token are refused with 503, as a service that
  // is down for a while does; the kept authorization stays good.
  void setRenewalsUnavailable(bool unavailable) { renewalsUnavailable_ = unavailable; }

  std::vector<FakeHttpRequest> requests() const { return server_.requests(); }
  // The recorded requests whose path starts with `prefix`.
  std::vector<FakeHttpRequest> requestsTo(const std::string& prefix) const;
  void clearRequests() { server_.clearRequests(); }

 private:
  FakeHttpResponse handle(const FakeHttpRequest& request);
  FakeHttpResponse token(const FakeHttpRequest& request);
  FakeHttpResponse drive(const FakeHttpRequest& request);
  FakeHttpResponse gmail(const FakeHttpRequest& request);
  // The troubled labels' answers; none for what they leave to gmail().
  std::optional<FakeHttpResponse> troubledGmail(const FakeHttpRequest& request);

  std::vector<uint8_t> pdf_;
  std::atomic<int64_t> messageDelayMs_{0};
  std::atomic<bool> slowBodyStalls_{false};
  std::atomic<int> secondPageRequests_{0};
  DownloadFaults downloadFaults_;
  std::atomic<bool> troubledLabels_{false};
  std::atomic<bool> renewalsUnavailable_{false};
  std::atomic<int> failingListRequests_{0};
  std::atomic<int> brokenPageRequests_{0};
  FakeSignInPage signInPage_;
  FakeHttpServer server_;  // last: it serves on threads that use the rest
};

// A JSON reply of the fakes.
FakeHttpResponse jsonResponse(const std::string& json, int status = 200);
// The fakes' PDF: one page, read from a file the test documents write.
std::vector<uint8_t> fakePdfBytes();
// A query parameter of a recorded request, decoded.
std::string queryParameter(const FakeHttpRequest& request, const std::string& key);

}  // namespace quorlane::test
