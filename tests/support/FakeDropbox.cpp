/*
 * Answers Dropbox's list_folder and download calls for the one token it issues, with fixed
 * listings and the same PDF for every file that exists. The sign-in page hands that token back in
 * the redirect's fragment. Downloads pass through downloadFaults_, whose default refusal is the
 * not-found 409, and a download of "/slow.pdf" can stall.
 */
#include "support/FakeDropbox.h"

#include <nlohmann/json.hpp>


#include "support/FakeGoogle.h"

namespace quorlane::test {

namespace {
constexpr const char* kNotFound =
    R"({"error_summary": "path/not_found/", "error": {".tag": "path", "path": {".tag": "not_found"}}})";
}  // namespace

// pdf_ is made once here and every download serves those bytes; a grant puts the token, token_type
// and uid in the fragment, and a refusal puts access_denied there.
FakeDropbox::FakeDropbox(const TestCertificates& certificates)
    : pdf_(fakePdfBytes()),
      downloadFaults_(jsonResponse(kNotFound, 409)),
      signInPage_([](const FakeHttpRequest& authorization, bool granted) {
        return queryParameter(authorization, "redirect_uri") +
               (granted ? std::string("#access_token=") + kAccessToken + "&token_type=bearer&uid=7"
                        : std::string("#error=access_denied&error_description=The+user+chose+not+to+give+access"));
      }),
      server_([this](const FakeHttpRequest& request) { return handle(request); }, certificates.serverIdentity(), true) {}


FakeHttpResponse FakeDropbox::handle(const FakeHttpRequest& request) {
  // Checked before any route, so a wrong or missing token gets 401 even on unknown paths.
  if (request.header("Authorization") != std::string("Bearer ") + kAccessToken) {
    return jsonResponse(R"({"error_summary": "invalid_access_token/", "error": {".tag": "invalid_access_token"}})", 401);
  }
  auto entry = [](const std::string& tag, const std::string& name, const std::string& path) {
    return nlohmann::json{{".tag", tag}, {"name", name}, {"path_lower", path}, {"path_display", path}};
  };
  if (request.method == "POST" && request.path() == "/2/files/list_folder") {
    // The third argument turns a malformed body into a discarded value instead of throwing; that
    // is no object, so path becomes "?" and the listing answers 409.
    auto argument = nlohmann::json::parse(request.body, nullptr, false);
    std::string path = argument.is_object() && argument.contains("path") ? argument["path"].get<std::string>() : "?";
    // The empty path lists the root.
    if (path.empty()) {
      return jsonResponse(nlohmann::json{{"entries",
                                          {entry("folder", "Photos", "/photos"), entry("file", "Report.PDF", "/report.pdf"),
                                           entry("file", "notes.txt", "/notes.txt"), entry("file", "README", "/readme"),
                                           entry("file", "gone.pdf", kMissingPath), entry("file", "Slow.pdf", "/slow.pdf")}},
                                         {"cursor", "c1"},
                                         {"has_more", false}}
                              .dump());
    }
    if (path == "/photos") {
      return jsonResponse(nlohmann::json{{"entries", {entry("file", "Inner.pdf", "/photos/inner.pdf")}},
                                         {"cursor", "c2"},
                                         {"has_more", false}}
                              .dump());
    }
    return jsonResponse(R"({"error_summary": "path/not_found/", "error": {".tag": "path", "path": {".tag": "not_found"}}})",
                        409);
  }
  if (request.method == "POST" && request.path() == "/2/files/download") {
    // The download's argument travels as JSON in the Dropbox-API-Arg header, not in the body; a
    // missing header parses "" into a non-object, so path stays empty and gets 409.
    auto argument = nlohmann::json::parse(request.header("Dropbox-API-Arg").value_or(""), nullptr, false);
    std::string path = argument.is_object() && argument.contains("path") ? argument["path"].get<std::string>() : "";
    // These two 409s come before downloadFaults_, so no fault setting changes them.
    if (path == kMissingPath || path.empty()) return jsonResponse(kNotFound, 409);
    FakeHttpResponse response;
    response.contentType = "application/octet-stream";
    response.body.assign(pdf_.begin(), pdf_.end());
    // Read from the atomic flag on each request, so changing it affects only later downloads.
    response.halfwayUntilHangUp = path == "/slow.pdf" && slowBodyStalls_;
    return downloadFaults_.answer(path, response);
  }
  return jsonResponse(R"({"error_summary": "unknown/"})", 400);
}

}  // namespace quorlane::test
