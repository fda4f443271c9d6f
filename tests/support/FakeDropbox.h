#pragma once
// Dropbox's listing and download interfaces over HTTPS on loopback with the
// test CA, answering only the token it issues. The root holds a folder, a
// PDF, a text file, a file without extension and one whose path is gone
// (its download answers 409); the folder holds one PDF. A download can be
// slowed; every request is recorded.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "support/DownloadFaults.h"
#include "support/FakeHttpServer.h"
#include "support/FakeSignInPage.h"
#include "support/TestCertificates.h"

namespace quorlane::test {

class FakeDropbox {
 public:
  static constexpr const char* kAccessToken = "sl.fake-dropbox";
  static constexpr const char* kMissingPath = "/gone.pdf";

  explicit FakeDropbox(const TestCertificates& certificates);
  std::string url() const { return "https://" + server_.address(); }
  // The sign-in page, whose consent sends the browser to the request's
  // redirect address with the access token in its fragment (or the refusal).
  FakeSignInPage& signInPage() { return signInPage_; }
  const std::vector<uint8_t>& pdfBytes() const { return pdf_; }
  // The download of "/slow.pdf" stops half-way until the program hangs up.
  void setSlowBodyStalls(bool stalls) { slowBodyStalls_ = stalls; }
  // How the next downloads of a path fail; the refusal is the 409 of a path
  // that is not found.
  DownloadFaults& downloadFaults() { return downloadFaults_; }
  std::vector<FakeHttpRequest> requests() const { return server_.requests(); }

 private:
  FakeHttpResponse handle(const FakeHttpRequest& request);

  std::vector<uint8_t> pdf_;
  std::atomic<bool> slowBodyStalls_{false};
  DownloadFaults downloadFaults_;
  FakeSignInPage signInPage_;
  FakeHttpServer server_;  // last
};

}  // namespace quorlane::test
