/*
 * Plays OneDrive for the tests: "/token" trades the sign-in code or the refresh token for fixed
 * tokens, the root and one folder are listed for a caller with the bearer token, and each
 * "/content" request is redirected to "/storage/<id>", which serves the fake PDF only to a caller
 * without a token. Listings and storage answers pass through their own DownloadFaults, both built
 * on the same 500 "serviceNotAvailable" reply.
 */
#include "support/FakeOneDrive.h"

#include <nlohmann/json.hpp>

#include "platform/kits/signin/OAuth.h"
#include "support/FakeGoogle.h"

namespace quorlane::test {

namespace {
constexpr const char* kUnavailable =
    R"({"error": {"code": "serviceNotAvailable", "message": "The service is not available."}})";
}  // namespace

FakeOneDrive::FakeOneDrive(const TestCertificates& certificates)
    : pdf_(fakePdfBytes()),
      downloadFaults_(jsonResponse(kUnavailable, 500)),
      listingFaults_(jsonResponse(kUnavailable, 500)),
      signInPage_([](const FakeHttpRequest& authorization, bool granted) {
        // Consent sends the browser back to the request's redirect_uri with "?code=" and
        // kAuthorizationCode; a refusal sends access_denied instead.
        return queryParameter(authorization, "redirect_uri") +
               (granted ? std::string("?code=") + kAuthorizationCode
                        : std::string("?error=access_denied&error_description=The+user+has+denied+access"));
      }),
      server_([this](const FakeHttpRequest& request) { return handle(request); }, certificates.serverIdentity(), true) {}

FakeHttpResponse FakeOneDrive::handle(const FakeHttpRequest& request) {
  const std::string path = request.path();
  if (path == "/token") {
    // The form body gets a leading "?" so urlParameter can read it as a query string.
    std::string form = "?" + request.body;
    auto grant = kits::urlParameter(form, "grant_type");
    // A code is accepted only together with the verifier of the sign-in that issued it.
    bool fresh = grant == std::string("authorization_code") &&
                 kits::urlParameter(form, "code") == std::string(kAuthorizationCode) &&
                 signInPage_.verifies(request.body);
    bool renewal = grant == std::string("refresh_token") &&
                   kits::urlParameter(form, "refresh_token") == std::string(kRefreshToken);
    if (!fresh && !renewal) return jsonResponse(R"({"error": "invalid_grant"})", 400);
    // Both grants get the same pair of tokens, so a renewal leaves the refresh token unchanged.
    return jsonResponse(nlohmann::json{{"access_token", kAccessToken}, {"refresh_token", kRefreshToken}}.dump());
  }
  if (path.starts_with("/storage/")) {
    // Signed storage addresses need no token, and must not get one.
    if (request.header("Authorization")) return jsonResponse(R"({"error": {"message": "token sent to storage"}})", 400);
    FakeHttpResponse response;
    response.contentType = "application/octet-stream";
    response.body.assign(pdf_.begin(), pdf_.end());
    // DownloadFaults gets the id after "/storage/" and the good answer, and chooses what is sent.
    return downloadFaults_.answer(path.substr(std::string("/storage/").size()), response);
  }
  // A missing header fails here too, since an empty optional never equals the string.
  if (request.header("Authorization") != std::string("Bearer ") + kAccessToken) {
    return jsonResponse(R"({"error": {"code": "request_token_invalid", "message": "The access token is invalid."}})", 401);
  }
  auto item = [](const std::string& id, const std::string& name, const std::string& type) {
    return nlohmann::json{{"id", id}, {"name", name}, {"type", type}};
  };
  if (path == "/me/skydrive/files") {
    return listingFaults_.answer(
        path, jsonResponse(nlohmann::json{{"data",
                                           {item("folder.a1", "Documents", "folder"), item("file.a2", "Report.pdf", "file"),
                                            item("file.a3", "notes.txt", "file"), item("file.a4", "Slow.pdf", "file")}}}
                               .dump()));
  }
  if (path == "/folder.a1/files") {
    return listingFaults_.answer(path, jsonResponse(nlohmann::json{{"data", {item("file.b1", "Inner.pdf", "file")}}}.dump()));
  }
  // Any id is redirected, listed or not: "/file.a2/content" has 16 characters, and characters 1 to
  // 7 give "file.a2".
  if (path.ends_with("/content")) {
    FakeHttpResponse response;
    response.status = 302;
    response.headers.emplace_back("Location", url() + "/storage/" + path.substr(1, path.size() - 9));
    return response;
  }
  return jsonResponse(R"({"error": {"code": "resource_not_found", "message": "The resource could not be found."}})", 404);
}

}  // namespace quorlane::test
