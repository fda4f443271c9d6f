#pragma once
// The OneDrive (Live Connect) token endpoint and REST paths over HTTPS on
// loopback with the test CA (the code is traded only with the verifier of its
// sign-in's challenge): "/me/skydrive/files" holds a folder, two PDFs and a
// text file; a file's "/content" answers with a 302 to "/storage/<id>",
// which serves the bytes (without the token). Every request is recorded.

#include <cstdint>
#include <string>
#include <vector>

#include "support/DownloadFaults.h"
#include "support/FakeHttpServer.h"
#include "support/FakeSignInPage.h"
#include "support/TestCertificates.h"

namespace quorlane::test {

class FakeOneDrive {
 public:
  static constexpr const char* kAccessToken = "EwB.fake-onedrive";
  static constexpr const char* kRefreshToken = "MCT.fake-onedrive";
  static constexpr const char* kAuthorizationCode = "M.fake-onedrive";

  explicit FakeOneDrive(const TestCertificates& certificates);
  std::string url() const { return "https://" + server_.address(); }
  // The sign-in page, whose consent sends the browser to the request's
  // redirect address with the authorization code (or the refusal).
  FakeSignInPage& signInPage() { return signInPage_; }
  const std::vector<uint8_t>& pdfBytes() const { return pdf_; }
  // How the next requests of a file's content (by its id) or of a listing
  // (by its path) fail; the refusal is the service's 500.
  DownloadFaults& downloadFaults() { return downloadFaults_; }
  DownloadFaults& listingFaults() { return listingFaults_; }
  std::vector<FakeHttpRequest> requests() const { return server_.requests(); }

 private:
  FakeHttpResponse handle(const FakeHttpRequest& request);

  std::vector<uint8_t> pdf_;
  DownloadFaults downloadFaults_;
  DownloadFaults listingFaults_;
  FakeSignInPage signInPage_;
  FakeHttpServer server_;  // last
};

}  // namespace quorlane::test
