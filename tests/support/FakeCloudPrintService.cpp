#include "support/FakeCloudPrintService.h"

namespace quorlane::test {

FakeCloudPrintService::FakeCloudPrintService(const TestCertificates& certificates)
    : server_([this](const FakeHttpRequest& r) { return handle(r); }, certificates.serverIdentity()) {}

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
    return {200, json,
            R"({"success": true, "printers": [{"id": "gp-1", "displayName": "Home Inkjet", "capabilities":
                {"printer": {"media_size": {"option": [{"name": "ISO_A4"}, {"name": "NA_LETTER"}]}}}}]})"};
  }
  if (request.path() == "/cloudprint/submit" && request.method == "POST") {
    submissions_.push_back({request.header("Content-Type").value_or(""), request.body});
    if (refuseSubmissions_) return {200, json, R"({"success": false, "message": "Printer is offline"})"};
    return {200, json, R"({"success": true, "message": "Print job added."})"};
  }
  return {404, "text/plain", "no such request"};
}

}  // namespace quorlane::test
