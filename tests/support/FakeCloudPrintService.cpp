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

FakeCloudPrintService::~FakeCloudPrintService() { releaseRenewals(); }

void FakeCloudPrintService::holdRenewals() {
  std::lock_guard lock(mutex_);
  holdingRenewals_ = true;
}

void FakeCloudPrintService::releaseRenewals() {
  {
    std::lock_guard lock(mutex_);
    holdingRenewals_ = false;
  }
  renewalsReleased_.notify_all();
}

int FakeCloudPrintService::releasedRenewals() const {
  std::lock_guard lock(mutex_);
  return releasedRenewals_;
}

void FakeCloudPrintService::setNoPrinterDetails(bool none) {
  std::lock_guard lock(mutex_);
  noPrinterDetails_ = none;
}

void FakeCloudPrintService::setPrinterDetailsPause(std::chrono::milliseconds pause) {
  std::lock_guard lock(mutex_);
  printerDetailsPause_ = pause;
}

void FakeCloudPrintService::setRenewalPause(std::chrono::milliseconds pause) {
  std::lock_guard lock(mutex_);
  renewalPause_ = pause;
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
  if (request.path() == "/token" && request.method == "POST") {
    if (request.body.find(std::string("refresh_token=") + kRefreshToken) != std::string::npos) {
      // The service may send the refresh token again with a renewal; the
      // client keeps what it is sent.
      FakeHttpResponse renewal{200, json,
                               std::string(R"({"access_token": ")") + kAccessToken + R"(", "refresh_token": ")" +
                                   kRefreshToken + R"(", "expires_in": 3600})"};
      renewal.halfwayPause = renewalPause_;
      if (holdingRenewals_) {
        renewal.halfwayHold = [this] {
          std::unique_lock held(mutex_);
          renewalsReleased_.wait(held, [this] { return !holdingRenewals_; });
          ++releasedRenewals_;
        };
      }
      return renewal;
    }
    if (request.body.find("grant_type=authorization_code&") != std::string::npos &&
        request.body.find(std::string("code=") + kAuthorizationCode) != std::string::npos &&
        signInPage_.verifies(request.body)) {
      return {200, json, std::string(R"({"access_token": ")") + kAccessToken + R"(", "refresh_token": ")" +
                             kRefreshToken + R"(", "id_token": ")" + FakeGoogle::identityToken() + R"("})"};
    }
    return {400, json, R"({"error": "invalid_grant", "error_description": "Token has been expired or revoked."})"};
  }
  if (request.header("Authorization") != std::string("Bearer ") + kAccessToken) {
    return {403, json, R"({"success": false, "message": "User credentials required"})"};
  }
  if (request.path() == "/cloudprint/search" && request.method == "GET") {
    return {200, json,
            R"({"success": true, "request": {"user": "anna@example.test"}, "printers": [
                {"id": "gp-1", "displayName": "Home Inkjet", "description": "Study"},
                {"id": 7, "displayName": "Odd Id"}, "not an object"]})"};
  }
  if (request.path() == "/cloudprint/printer" && request.method == "POST") {
    if (noPrinterDetails_) return {200, json, R"({"success": true, "printers": []})"};
    FakeHttpResponse details{
        200, json,
        R"({"success": true, "printers": [{"id": "gp-1", "displayName": "Home Inkjet", "capabilities":
            {"printer": {"media_size": {"option": [{"name": "ISO_A4"}, {"name": "NA_LETTER"}]}}}}]})"};
    details.halfwayPause = printerDetailsPause_;
    return details;
  }
  if (request.path() == "/cloudprint/submit" && request.method == "POST") {
    submissions_.push_back({request.header("Content-Type").value_or(""), request.body});
    if (refuseSubmissions_) return {200, json, R"({"success": false, "message": "Printer is offline"})"};
    return {200, json, R"({"success": true, "message": "Print job added."})"};
  }
  return {404, "text/plain", "no such request"};
}

}  // namespace quorlane::test
