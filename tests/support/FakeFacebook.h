#pragma once
// The social network's login dialog, Graph requests and picture files over
// HTTPS on loopback, with a certificate from a throw-away CA.
//
// The dialogs are a stand-in sign-in page in plain HTTP: its consent sends the
// view to the redirect address with the token in the fragment when granting,
// the "access_denied" error when the user cancels. "/graph/..." answers "me",
// "me/albums", cover pictures and album photos for the granted token only.
// "/images/<width>x<height>.png" is a PNG of that size.
//
// Albums: "Holidays" (3 photos), "Empty" (0), "Big" (501, with a "next" page
// that nobody should ask for) and "Broken" (whose photos answer a Graph error).

#include <string>
#include <vector>

#include "support/AnswerGate.h"
#include "support/FakeHttpServer.h"
#include "support/FakeSignInPage.h"
#include "support/TestCertificates.h"

namespace quorlane::test {

class FakeFacebook {
 public:
  static constexpr const char* kAccessToken = "EAAB.test-token";
  static constexpr const char* kUserName = "Ada Tester";
  static constexpr const char* kGraphErrorMessage = "Unsupported get request. Please read the Graph API documentation";

  explicit FakeFacebook(const TestCertificates& certificates);
  // A held answer goes before the server stops.
  ~FakeFacebook() { albumsGate_.open(); }
  std::string url() const { return "https://" + server_.address(); }
  std::string graphUrl() const { return url() + "/graph/"; }
  std::string dialogUrl() const { return signInPage_.url("/dialog/"); }
  FakeSignInPage& signInPage() { return signInPage_; }
  // The address of a PNG of that size.
  std::string imageUrl(int width, int height) const;

  // The next logins are cancelled by the user instead of granted.
  void setCancelLogin(bool cancel) { signInPage_.setGranting(!cancel); }
  // Album lists wait here while the test holds them.
  AnswerGate& albumsGate() { return albumsGate_; }

  std::vector<FakeHttpRequest> requests() const { return server_.requests(); }

 private:
  FakeHttpResponse handle(const FakeHttpRequest& request);
  FakeHttpResponse graph(const std::string& path, const FakeHttpRequest& request);

  AnswerGate albumsGate_;
  FakeSignInPage signInPage_;
  FakeHttpServer server_;  // last: it serves on a thread that uses the rest
};

}  // namespace quorlane::test
