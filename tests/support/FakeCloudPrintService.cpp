/*
 * Serves a cloud print service over HTTPS for tests. handle answers token, search, printer-details
 * and submit requests under one mutex, shaped by switches that tests set. Token requests grant
 * access for the known refresh token or a verified authorization code, and every other path needs
 * the matching bearer token. Renewal, search and details answers can be held: held attaches a
 * halfwayHold callback that blocks until release clears the hold, and each release it lets through
 * is counted.
 */
#include "support/FakeCloudPrintService.h"

#include "platform/kits/signin/OAuth.h"

namespace quorlane::test {

std::string FakeCloudPrintService::tokenUrl() const { return url() + "/token"; }

FakeCloudPrintService::FakeCloudPrintService(const TestCertificates& certificates)
    : signInPage_([](const FakeHttpRequest& authorization, bool granted) {
        return kits::urlParameter(authorization.target, "redirect_uri").value_or("") +
               (granted ? std::string("?code=") + kAuthorizationCode : std::string("?error=access_denied"));
      }),
      server_([this](const FakeHttpRequest& r) { return handle(r); }, certificates.serverIdentity()) {}

// Clears every hold so that any waiting answer can finish before the members, server_ among them,
// are destroyed.
FakeCloudPrintService::~FakeCloudPrintService() {
  for (auto answer : {Answer::Renewal, Answer::Search, Answer::Details}) release(answer);
}

void FakeCloudPrintService::hold(Answer answer) {
  std::lock_guard lock(mutex_);
  holding_[answer] = true;
}

void FakeCloudPrintService::release(Answer answer) {
  {
    std::lock_guard lock(mutex_);
    holding_[answer] = false;
  }
  // Waiters recheck holding_ under the mutex, so notifying after the unlock is enough.
  releasedAnswers_.notify_all();
}

// The number of held answers of this kind that have been let through, or 0 if none have.
int FakeCloudPrintService::released(Answer answer) const {
  std::lock_guard lock(mutex_);
  auto count = released_.find(answer);
  return count == released_.end() ? 0 : count->second;
}

void FakeCloudPrintService::setRenewalsUnavailable(bool unavailable) {
  std::lock_guard lock(mutex_);
  renewalsUnavailable_ = unavailable;
}

// Runs inside handle with mutex_ already held. The callback takes the mutex itself, releases it
// while waiting, and counts the release once it wakes.
FakeHttpResponse FakeCloudPrintService::held(Answer answer, FakeHttpResponse response) {
  if (!holding_[answer]) return response;
  response.halfwayHold = [this, answer] {
    std::unique_lock lock(mutex_);
    releasedAnswers_.wait(lock, [this, answer] { return !holding_[answer]; });
    ++released_[answer];
  };
  return response;
}

void FakeCloudPrintService::setRefusePrinterDetails(std::optional<std::string> message) {
  std::lock_guard lock(mutex_);
  refusePrinterDetails_ = std::move(message);
}

void FakeCloudPrintService::setNoPrinterDetails(bool none) {
  std::lock_guard lock(mutex_);
  noPrinterDetails_ = none;
}

void FakeCloudPrintService::setRefuseSubmissions(bool refuse) {
  std::lock_guard lock(mutex_);
  refuseSubmissions_ = refuse;
}

std::vector<FakeCloudPrintService::Submission> FakeCloudPrintService::submissions() const {
  std::lock_guard lock(mutex_);
  return submissions_;
}

FakeHttpResponse FakeCloudPrintService::handle(const FakeHttpRequest& request) {
  std::lock_guard lock(mutex_);
  const std::string json = "application/json";
  // Token requests come before the authorization check. The refresh-token grant is tried first,
  // then the code exchange.
  if (request.path() == "/token" && request.method == "POST") {
    if (request.body.find(std::string("refresh_token=") + kRefreshToken) != std::string::npos) {
      if (renewalsUnavailable_) return {503, "text/html", "<html><body>Service Unavailable</body></html>"};
      // The service may send the refresh token again with a renewal; the
      // client keeps what it is sent.
      FakeHttpResponse renewal{200, json,
                               std::string(R"({"access_token": ")") + kAccessToken + R"(", "refresh_token": ")" +
                                   kRefreshToken + R"(", "expires_in": 3600})"};
      return held(Answer::Renewal, std::move(renewal));
    }
    // The code exchange needs the grant type, the code, and signInPage_.verifies to accept the
    // body. Anything else gets 400 invalid_grant.
    if (request.body.find("grant_type=authorization_code&") != std::string::npos &&
        request.body.find(std::string("code=") + kAuthorizationCode) != std::string::npos &&
        signInPage_.verifies(request.body)) {
      return {200, json, std::string(R"({"access_token": ")") + kAccessToken + R"(", "refresh_token": ")" +
                             kRefreshToken + R"(", "id_token": ")" + FakeGoogle::identityToken() + R"("})"};
    }
    return {400, json, R"({"error": "invalid_grant", "error_description": "Token has been expired or revoked."})"};
  }
  // A missing or different Authorization header gets 403 on every non-token path.
  if (request.header("Authorization") != std::string("Bearer ") + kAccessToken) {
    return {403, json, R"({"success": false, "message": "User credentials required"})"};
  }
  if (request.path() == "/cloudprint/search" && request.method == "GET") {
    // The list mixes a well-formed printer with one whose id is a number and an entry that is not
    // an object.
    return held(Answer::Search,
                {200, json,
                 R"({"success": true, "request": {"user": "anna@example.test"}, "printers": [
                     {"id": "gp-1", "displayName": "Home Inkjet", "description": "Study"},
                     {"id": 7, "displayName": "Odd Id"}, "not an object"]})"});
  }
  if (request.path() == "/cloudprint/printer" && request.method == "POST") {
    // Checked before any refusal, and answered at once without being held.
    if (noPrinterDetails_) return {200, json, R"({"success": true, "printers": []})"};
    if (refusePrinterDetails_) {
      return held(Answer::Details,
                  {200, json, R"({"success": false, "message": ")" + *refusePrinterDetails_ + R"("})"});
    }
    FakeHttpResponse details{
        200, json,
        R"({"success": true, "printers": [{"id": "gp-1", "displayName": "Home Inkjet", "capabilities":
            {"printer": {"media_size": {"option": [{"name": "ISO_A4"}, {"name": "NA_LETTER"}]}}}}]})"};
    return held(Answer::Details, std::move(details));
  }
  if (request.path() == "/cloudprint/submit" && request.method == "POST") {
    // Recorded before the refusal check, so refused submissions are kept as well.
    submissions_.push_back({request.header("Content-Type").value_or(""), request.body});
    if (refuseSubmissions_) return {200, json, R"({"success": false, "message": "Printer is offline"})"};
    return {200, json, R"({"success": true, "message": "Print job added."})"};
  }
  return {404, "text/plain", "no such request"};
}

}  // namespace quorlane::test
