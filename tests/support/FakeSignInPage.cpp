/*
 * Serves a consent form for any GET and handles that form's POST to the consent path. The POST
 * rebuilds the original authorization request from a hidden field, asks the test's Answer for the
 * redirect, appends the request's state, and when granting stores the S256 challenge. verifies
 * later checks a token request's verifier against that challenge. challenge_ is the only state
 * kept under mutex_; way_ and granting_ are atomics read once per request.
 */
#include "support/FakeSignInPage.h"

#include <nlohmann/json.hpp>
#include <openssl/sha.h>

#include "platform/kits/signin/OAuth.h"

namespace quorlane::test {
namespace {

constexpr const char* kConsentPath = "/consent";

FakeHttpResponse html(const std::string& body) { return {200, "text/html; charset=utf-8", body}; }

// `text` as a script's string literal inside an HTML page.
std::string scriptString(const std::string& text) {
  // The JSON dump is already a quoted, escaped script literal. Each "</" becomes "<\/" so that a
  // "</script>" in the text cannot close the script element. The search resumes three characters
  // on, past the inserted text: "a</b" becomes "a<\/b" inside quotes.
  std::string literal = nlohmann::json(text).dump();
  for (size_t at = literal.find("</"); at != std::string::npos; at = literal.find("</", at + 3)) {
    literal.replace(at, 2, "<\\/");
  }
  return literal;
}

// `text` as an HTML attribute's value: the form posts it back as it stands.
std::string attribute(const std::string& text) {
  // Each of the five characters is escaped, so the value cannot leave its single-quoted attribute.
  // The browser decodes the entities and submits the original text.
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&#39;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

}  // namespace

FakeSignInPage::FakeSignInPage(Answer answer)
    : answer_(std::move(answer)),
      // Concurrent: the engine keeps connections open that it may never use.
      server_([this](const FakeHttpRequest& request) { return handle(request); }, std::nullopt, true) {}

// Consent answers are POSTs, so only GETs are pages that were shown.
std::vector<FakeHttpRequest> FakeSignInPage::authorizations() const {
  std::vector<FakeHttpRequest> shown;
  for (const auto& request : server_.requests()) {
    if (request.method == "GET") shown.push_back(request);
  }
  return shown;
}

bool FakeSignInPage::verifies(const std::string& tokenForm) const {
  std::string challenge;
  {
    std::lock_guard lock(mutex_);
    challenge = challenge_;
  }
  auto verifier = kits::urlParameter("?" + tokenForm, "code_verifier");
  // An empty challenge means the last grant had no S256 challenge, or nothing was granted yet. The
  // request then passes only if it sends no verifier.
  if (challenge.empty()) return !verifier;
  if (!verifier) return false;
  unsigned char digest[SHA256_DIGEST_LENGTH];
  // S256: the base64url of the verifier's SHA-256 must equal the stored challenge string exactly.
  SHA256(reinterpret_cast<const unsigned char*>(verifier->data()), verifier->size(), digest);
  return kits::encodeBase64Url(digest, sizeof digest) == challenge;
}

FakeHttpResponse FakeSignInPage::handle(const FakeHttpRequest& request) {
  if (request.method == "GET") {
    // The request travels on in the form, as the services keep it in theirs.
    const std::string submit =
        way_ == Way::Held ? "" : "<script>addEventListener('load', function() { document.forms[0].submit(); });</script>";
    return html("<html><head><title>Sign in</title></head><body>"
                "<form method=post action='" + std::string(kConsentPath) + "'>"
                "<input type=hidden name=authorization value='" + attribute(request.target) + "'>"
                "<input type=submit id=allow value=Allow></form>" + submit + "</body></html>");
  }
  if (request.method == "POST" && request.path() == kConsentPath) {
    FakeHttpRequest authorization;
    authorization.method = "GET";
    // The form posts the hidden field form-encoded. A missing field yields an empty target, which
    // the Answer still receives.
    authorization.target = kits::urlParameter("?" + request.body, "authorization").value_or("");
    std::string redirect = answer_(authorization, granting_);
    // The request's state goes back as it came; its challenge stays with the code.
    if (auto state = kits::urlParameter(authorization.target, "state")) {
      // State is appended with "&", so the Answer's redirect must already carry a query.
      redirect += "&state=" + kits::formEncode(*state);
    }
    // A refused consent leaves the previous grant's challenge in place.
    if (granting_) {
      const bool s256 = kits::urlParameter(authorization.target, "code_challenge_method") == std::string("S256");
      std::lock_guard lock(mutex_);
      // Only the method "S256" keeps the challenge. Any other method, or none, stores an empty
      // string, so verifies then expects no verifier.
      challenge_ = s256 ? kits::urlParameter(authorization.target, "code_challenge").value_or("") : std::string();
    }
    if (way_ == Way::Http302) return {302, "text/html", "", false, {{"Location", redirect}}};
    return html("<html><head><title>Signed in</title></head><body>Returning to the application."
                "<script>setTimeout(function() { location.href = " + scriptString(redirect) + "; }, 50);</script>"
                "</body></html>");
  }
  return {404, "text/plain", "no such page"};
}

}  // namespace quorlane::test
