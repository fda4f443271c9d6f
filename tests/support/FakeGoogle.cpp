/*
 * Plays Google's token endpoint, Drive and Gmail behind one HTTPS server and one sign-in, and
 * holds helpers the other fakes share: jsonResponse, fakePdfBytes and queryParameter. handle()
 * answers "/token" and "/revoke" without credentials, then demands the bearer token before routing
 * to drive() or gmail(). Drive lists a root in two pages, the second failing on every other
 * request, and serves the same PDF for every download. Gmail serves numbered inbox messages in
 * pages of twenty; with troubledLabels_ set, troubledGmail() first answers extra labels whose
 * lists and attachments fail, stall or nest in set ways.
 */
#include "support/FakeGoogle.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>
#include <thread>

#include "platform/kits/signin/OAuth.h"
#include "support/TempDir.h"
#include "support/TestDocuments.h"

namespace quorlane::test {

namespace {

// Encodes base64url without '=' padding: bits pile up eight at a time, each full six are emitted,
// and leftover bits are padded with zeros. For "M" (0x4D) that gives indexes 19 and 16, "TQ". Only
// low bits matter, since every index is masked with 63, so high bits lost from the 32-bit
// accumulator do no harm.
std::string base64Url(const std::string& bytes) {
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  uint32_t bits = 0;
  int count = 0;
  for (unsigned char c : bytes) {
    bits = (bits << 8) | c;
    count += 8;
    while (count >= 6) {
      count -= 6;
      out += alphabet[(bits >> count) & 63];
    }
  }
  if (count > 0) out += alphabet[(bits << (6 - count)) & 63];
  return out;
}

nlohmann::json header(const std::string& name, const std::string& value) { return {{"name", name}, {"value", value}}; }

nlohmann::json textPart(const std::string& type, const std::string& text) {
  // The text goes base64url-encoded in body.data, and the part has no headers of its own.
  return {{"mimeType", type}, {"filename", ""}, {"headers", nlohmann::json::array()}, {"body", {{"data", base64Url(text)}}}};
}

// Message n of the inbox: the first has an HTML alternative and a PDF; the
// others are plain text.
nlohmann::json message(int n) {
  std::string id = "m" + std::to_string(n);
  nlohmann::json headers = {header("From", "Sender " + std::to_string(n) + " <s" + std::to_string(n) + "@example.org>"),
                            header("Date", "Tue, 1 Dec 2026 10:00:00 +0000"),
                            header("Subject", "Subject " + std::to_string(n))};
  nlohmann::json payload;
  // Message 1 only: multipart/mixed holding a plain/HTML alternative and a PDF fetched by
  // attachmentId "att-1"; its declared size 100 is not the size of the PDF actually served.
  if (n == 1) {
    nlohmann::json alternative = {{"mimeType", "multipart/alternative"},
                                  {"filename", ""},
                                  {"body", nlohmann::json::object()},
                                  {"parts", {textPart("text/plain", "plain one"), textPart("text/html", "<html><body><p>html one</p></body></html>")}}};
    nlohmann::json attachment = {{"mimeType", "application/pdf"},
                                 {"filename", "report.pdf"},
                                 {"body", {{"attachmentId", "att-1"}, {"size", 100}}}};
    payload = {{"mimeType", "multipart/mixed"}, {"headers", headers}, {"body", nlohmann::json::object()},
               {"parts", {alternative, attachment}}};
  } else {
    // Other messages are a single text part, with the headers put on it afterwards.
    payload = textPart("text/plain", "body " + std::to_string(n));
    payload["headers"] = headers;
  }
  return {{"id", id}, {"payload", payload}};
}

// The troubled "Partial" label's mail with attachments: two that are no
// documents, one refused, one stalling and one that opens.
nlohmann::json scanMessage() {
  nlohmann::json parts = {textPart("text/plain", "scans attached")};
  for (const auto& [name, id] : {std::pair{"Scan of contract.pdf", "att-scan"}, {"Minutes.docx", "att-minutes"},
                                 {"Broken.pdf", "att-broken"}, {"Stalled.pdf", "att-stall"}, {"report.pdf", "att-1"}}) {
    // Every attachment is typed application/octet-stream, so what each one is can be told only by
    // its name or its bytes.
    parts.push_back({{"mimeType", "application/octet-stream"}, {"filename", name}, {"body", {{"attachmentId", id}}}});
  }
  nlohmann::json headers = {header("From", "Scanner <scan@example.org>"), header("Date", "Tue, 1 Dec 2026 10:00:00 +0000"),
                            header("Subject", "Scans")};
  return {{"id", "scan"},
          {"payload", {{"mimeType", "multipart/mixed"}, {"headers", headers}, {"body", nlohmann::json::object()}, {"parts", parts}}}};
}

// The troubled "Structures" label's mails: a page with its picture one
// level deeper than an alternative (mixed, related, alternative) beside a
// PDF, and a plain text whose addresses are in angle brackets.
nlohmann::json structureMessage(const std::string& id) {
  const bool deep = id == "deep";
  nlohmann::json headers = {header("From", "Writer <writer@example.org>"), header("Date", "Tue, 1 Dec 2026 10:00:00 +0000"),
                            header("Subject", deep ? "Deep structure" : "Plain lines")};
  nlohmann::json payload;
  if (deep) {
    nlohmann::json alternative = {
        {"mimeType", "multipart/alternative"},
        {"filename", ""},
        {"body", nlohmann::json::object()},
        {"parts",
         {textPart("text/plain", "Deep words in plain"),
          textPart("text/html", "<html><head><title>Deep words</title></head><body><p>Deep words in HTML</p>"
                                "<img src=\"cid:logo\"></body></html>")}}};
    nlohmann::json picture = {{"mimeType", "image/png"}, {"filename", ""}, {"body", {{"attachmentId", "att-logo"}}}};
    nlohmann::json related = {{"mimeType", "multipart/related"},
                              {"filename", ""},
                              {"body", nlohmann::json::object()},
                              {"parts", {alternative, picture}}};
    nlohmann::json attachment = {{"mimeType", "application/pdf"}, {"filename", "deep.pdf"}, {"body", {{"attachmentId", "att-1"}}}};
    payload = {{"mimeType", "multipart/mixed"}, {"body", nlohmann::json::object()}, {"parts", {related, attachment}}};
  } else {
    payload = textPart("text/plain", "Line one to <someone@example.org>\nLine two & <more>\n");
  }
  // Set on the top part in both branches, replacing the empty header list textPart gives the plain
  // mail.
  payload["headers"] = headers;
  return {{"id", id}, {"payload", payload}};
}

// Lists ids m<first> through m<last> inclusive and adds nextPageToken only when one is given;
// listOf(2, 3) lists m2 and m3.
FakeHttpResponse listOf(int first, int last, const std::string& nextPageToken = {}) {
  nlohmann::json reply = {{"messages", nlohmann::json::array()}};
  for (int n = first; n <= last; ++n) reply["messages"].push_back({{"id", "m" + std::to_string(n)}});
  if (!nextPageToken.empty()) reply["nextPageToken"] = nextPageToken;
  return jsonResponse(reply.dump());
}

}  // namespace

FakeHttpResponse jsonResponse(const std::string& json, int status) {
  FakeHttpResponse response;
  response.status = status;
  response.contentType = "application/json";
  response.body = json;
  return response;
}

// Writes a one-page PDF with writeBarsPdf into a temporary directory and reads it back whole, so
// each fake gets real PDF bytes to serve.
std::vector<uint8_t> fakePdfBytes() {
  TempDir dir("fake-pdf");
  auto path = dir.path() / "page.pdf";
  writeBarsPdf(path, 1);
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string queryParameter(const FakeHttpRequest& request, const std::string& key) {
  // A missing parameter and an empty one both come back as "".
  return kits::urlParameter(request.target, key).value_or("");
}

FakeGoogle::FakeGoogle(const TestCertificates& certificates)
    : pdf_(fakePdfBytes()),
      downloadFaults_(jsonResponse(R"({"error": {"code": 500, "message": "Backend Error"}})", 500)),
      signInPage_([](const FakeHttpRequest& authorization, bool granted) {
        // Unlike the Dropbox and Facebook fakes, a grant puts the code in the redirect's query, to
        // be traded at "/token".
        return queryParameter(authorization, "redirect_uri") +
               (granted ? std::string("?code=") + kAuthorizationCode : std::string("?error=access_denied"));
      }),
      server_([this](const FakeHttpRequest& request) { return handle(request); }, certificates.serverIdentity(), true) {}

// Kept as a millisecond count that the serving thread reads with load() while a test may change
// it.
void FakeGoogle::setMessageDelay(std::chrono::milliseconds delay) { messageDelayMs_ = delay.count(); }


std::vector<FakeHttpRequest> FakeGoogle::requestsTo(const std::string& prefix) const {
  std::vector<FakeHttpRequest> found;
  // Filters a copy of every recorded request by path prefix.
  for (auto& request : server_.requests()) {
    if (request.path().starts_with(prefix)) found.push_back(request);
  }
  return found;
}

FakeHttpResponse FakeGoogle::handle(const FakeHttpRequest& request) {
  // These two come before the bearer check, so they answer without a token; "/revoke" answers {}
  // to any request.
  if (request.path() == "/token") return token(request);
  if (request.path() == "/revoke") return jsonResponse("{}");
  if (request.header("Authorization") != std::string("Bearer ") + kAccessToken) {
    return jsonResponse(R"({"error": {"code": 401, "message": "Invalid Credentials"}})", 401);
  }
  if (request.path().starts_with("/drive/")) return drive(request);
  if (request.path().starts_with("/gmail/")) return gmail(request);
  return jsonResponse(R"({"error": {"message": "Not Found"}})", 404);
}

std::string FakeGoogle::identityToken() {
  // An unsigned token: header {"alg":"none"}, a payload holding only given_name, and the literal
  // "sig" as its third part.
  return base64Url(R"({"alg":"none"})") + "." + base64Url(std::string(R"({"given_name":")") + kGivenName + "\"}") + ".sig";
}

FakeHttpResponse FakeGoogle::token(const FakeHttpRequest& request) {
  // A leading "?" lets urlParameter read the form body as if it were a URL query.
  std::string form = "?" + request.body;
  auto grant = kits::urlParameter(form, "grant_type");
  // A code trade counts only with kAuthorizationCode and a body that signInPage_.verifies accepts;
  // otherwise it gets invalid_grant.
  bool fresh = grant == std::string("authorization_code") &&
               kits::urlParameter(form, "code") == std::string(kAuthorizationCode) &&
               signInPage_.verifies(request.body);
  bool renewal = grant == std::string("refresh_token") && kits::urlParameter(form, "refresh_token") == std::string(kRefreshToken);
  if (!fresh && !renewal) return jsonResponse(R"({"error": "invalid_grant"})", 400);
  // Checked after validity, so an invalid grant still gets 400 while renewals are unavailable;
  // this 503 is HTML, not JSON.
  if (renewal && renewalsUnavailable_) return {503, "text/html", "<html><body>Service Unavailable</body></html>"};
  nlohmann::json reply = {{"access_token", kAccessToken}, {"expires_in", 3600}};
  // Only a code trade adds the refresh token and the identity token; a renewal answers just a new
  // access token.
  if (fresh) {
    reply["refresh_token"] = kRefreshToken;
    reply["id_token"] = identityToken();
  }
  return jsonResponse(reply.dump());
}

FakeHttpResponse FakeGoogle::drive(const FakeHttpRequest& request) {
  auto file = [](const std::string& id, const std::string& name, const std::string& type) {
    return nlohmann::json{{"kind", "drive#file"}, {"id", id}, {"name", name}, {"mimeType", type}};
  };
  const std::string path = request.path();
  if (path == "/drive/v3/files") {
    std::string q = queryParameter(request, "q");
    if (q == "'root' in parents and trashed=false") {
      // The first root page lists a folder, a PDF and a Google document and points to "page-2";
      // any non-empty pageToken gets the second page.
      if (queryParameter(request, "pageToken").empty()) {
        nlohmann::json page = {{"files",
                                {file(kFolderId, "Work", "application/vnd.google-apps.folder"),
                                 file("file-pdf", "Report.pdf", "application/pdf"),
                                 file("file-doc", "Budget", "application/vnd.google-apps.document")}},
                               {"nextPageToken", "page-2"}};
        return jsonResponse(page.dump());
      }
      // The counter runs over every second-page request: the 1st, 3rd and 5th get 503 and the 2nd
      // and 4th succeed, so one retry after each failure gets the page.
      if (secondPageRequests_++ % 2 == 0) return jsonResponse(R"({"error": {"message": "Backend Error"}})", 503);
      nlohmann::json page = {{"files",
                              {file("file-txt", "notes.txt", "text/plain"), file("file-photo", "Photo.JPG", "image/jpeg"),
                               file(kSlowFileId, "Slow.pdf", "application/pdf"),
                               file("file-evil", "../../evil.pdf", "application/pdf")}}};
      return jsonResponse(page.dump());
    }
    if (q == std::string("'") + kFolderId + "' in parents and trashed=false") {
      return jsonResponse(nlohmann::json{{"files", {file("file-inner", "Inner.pdf", "application/pdf")}}}.dump());
    }
    return jsonResponse(R"({"error": {"code": 404, "message": "File not found: folder."}})", 404);
  }
  bool exported = path.ends_with("/export");
  // An export must ask for PDF; other types get 400 before the alt check.
  if (exported && queryParameter(request, "mimeType") != "application/pdf") {
    return jsonResponse(R"({"error": {"message": "Bad export type"}})", 400);
  }
  // Plain downloads and exports both need alt=media; any id, known or not, then gets the same PDF.
  if (queryParameter(request, "alt") != "media") return jsonResponse(R"({"error": {"message": "no media"}})", 400);
  FakeHttpResponse response;
  response.contentType = "application/pdf";
  response.body.assign(pdf_.begin(), pdf_.end());
  // Only the slow file's plain download can stall; its export path ends in "/export" and never
  // matches.
  response.halfwayUntilHangUp = path == std::string("/drive/v3/files/") + kSlowFileId && slowBodyStalls_;
  std::string id = path.substr(std::string("/drive/v3/files/").size());
  // For "/drive/v3/files/file-doc/export" the id becomes "file-doc", so faults are keyed by file
  // id whether the file is downloaded or exported.
  if (exported) id.resize(id.size() - std::string("/export").size());
  return downloadFaults_.answer(id, response);
}

FakeHttpResponse FakeGoogle::gmail(const FakeHttpRequest& request) {
  const std::string base = "/gmail/v1/users/me";
  const std::string path = request.path();
  if (troubledLabels_) {
    // A troubled answer wins; std::nullopt falls through to the ordinary routes below.
    if (auto answer = troubledGmail(request)) return *answer;
  }
  if (path == base + "/labels") {
    auto labels = nlohmann::json::parse(R"({"labels": [{"id": "Label_2", "name": "work", "type": "user"},
                                       {"id": "INBOX", "name": "INBOX", "type": "system"},
                                       {"id": "Label_1", "name": "Receipts", "type": "user"},
                                       {"id": "Label_empty", "name": "zero", "type": "user"}]})");
    // The six troubled labels get ids "Label_" plus their names, the ids troubledGmail() matches
    // on.
    if (troubledLabels_) {
      for (const char* name : {"Failing", "Partial", "Short", "Pages", "Scanned", "Structures"}) {
        labels["labels"].push_back({{"id", std::string("Label_") + name}, {"name", name}, {"type", "user"}});
      }
    }
    return jsonResponse(labels.dump());
  }
  if (path == base + "/messages") {
    // Any label but kInbox gets an estimate of zero and no messages key.
    if (queryParameter(request, "labelIds") != kInbox) return jsonResponse(R"({"resultSizeEstimate": 0})");
    bool second = queryParameter(request, "pageToken") == "page-2";
    nlohmann::json reply = {{"messages", nlohmann::json::array()}};
    // First page m1 to m20 with nextPageToken "page-2"; any other token gives the first page
    // again, and "page-2" gives m21 to kInboxMessages.
    for (int n = second ? 21 : 1; n <= (second ? kInboxMessages : 20); ++n) {
      reply["messages"].push_back({{"id", "m" + std::to_string(n)}, {"threadId", "t" + std::to_string(n)}});
    }
    if (!second) reply["nextPageToken"] = "page-2";
    return jsonResponse(reply.dump());
  }
  const std::string messages = base + "/messages/";
  if (path.starts_with(messages)) {
    std::string rest = path.substr(messages.size());
    // The PDF is answered as base64url in JSON, with size as the raw byte count.
    if (rest == "m1/attachments/att-1" || (troubledLabels_ && rest == "scan/attachments/att-1")) {
      std::string bytes(pdf_.begin(), pdf_.end());
      return jsonResponse(nlohmann::json{{"size", pdf_.size()}, {"data", base64Url(bytes)}}.dump());
    }
    // atoi reads the digits after 'm', so "m7" gives 7; ids not starting with 'm' give 0 and so
    // 404.
    int n = rest.starts_with("m") ? std::atoi(rest.c_str() + 1) : 0;
    if (n < 1 || n > kInboxMessages) return jsonResponse(R"({"error": {"message": "Not Found"}})", 404);
    // With a 100 ms delay, m1 and m21 sleep 140 ms and m20 sleeps 102 ms; a zero delay sleeps not
    // at all.
    std::chrono::milliseconds delay(messageDelayMs_.load());
    // Later messages of a page answer sooner.
    if (delay.count() > 0) std::this_thread::sleep_for(delay + std::chrono::milliseconds(2 * (20 - (n - 1) % 20)));
    return jsonResponse(message(n).dump());
  }
  return jsonResponse(R"({"error": {"message": "Not Found"}})", 404);
}

std::optional<FakeHttpResponse> FakeGoogle::troubledGmail(const FakeHttpRequest& request) {
  const std::string path = request.path();
  const std::string base = "/gmail/v1/users/me";
  // Every refusal here is a 500 "Backend Error" in JSON.
  const auto refused = [] { return jsonResponse(R"({"error": {"message": "Backend Error"}})", 500); };
  if (path == base + "/messages") {
    const std::string label = queryParameter(request, "labelIds");
    // The first three requests for Label_Failing fail, after which it lists m2 and m3; the counter
    // is never reset.
    if (label == "Label_Failing") return failingListRequests_++ < 3 ? refused() : listOf(2, 3);
    if (label == "Label_Short") return listOf(2, 14);
    if (label == "Label_Pages") {
      // Any token but "page-broken" gets m1 to m20 pointing to "page-broken"; that page fails
      // three times before listing m21 to kInboxMessages.
      if (queryParameter(request, "pageToken") != "page-broken") return listOf(1, 20, "page-broken");
      return brokenPageRequests_++ < 3 ? refused() : listOf(21, kInboxMessages);
    }
    if (label == "Label_Scanned") return jsonResponse(R"({"messages": [{"id": "scan"}]})");
    if (label == "Label_Structures") return jsonResponse(R"({"messages": [{"id": "deep"}, {"id": "plain"}]})");
    if (label == "Label_Partial") {
      return jsonResponse(R"({"messages": [{"id": "m2"}, {"id": "scan"}, {"id": "m99"}, {"id": "m3"}]})");
    }
    // Other labels, the ordinary inbox among them, fall through to gmail().
    return std::nullopt;
  }
  for (const char* id : {"deep", "plain"}) {
    // Only "deep" and "plain" are answered here; structureMessage() builds the deep mail for
    // "deep" and the plain one otherwise.
    if (path == base + "/messages/" + id) return jsonResponse(structureMessage(id).dump());
  }
  const std::string scan = base + "/messages/scan";
  if (path == scan) return jsonResponse(scanMessage().dump());
  if (path == scan + "/attachments/att-scan" || path == scan + "/attachments/att-minutes") {
    // Both attachments deliver the same short text.
    return jsonResponse(nlohmann::json{{"data", base64Url("These bytes are no document.")}}.dump());
  }
  if (path == scan + "/attachments/att-broken") return refused();
  if (path == scan + "/attachments/att-stall") {
    // The whole PDF is encoded, but with slowBodyStalls_ set the reply stops half-way until the
    // program hangs up.
    auto response = jsonResponse(nlohmann::json{{"data", base64Url(std::string(pdf_.begin(), pdf_.end()))}}.dump());
    response.halfwayUntilHangUp = slowBodyStalls_;
    return response;
  }
  // Other scan attachments, att-1 among them, fall through to gmail(), which serves att-1 of scan
  // only while troubledLabels_ is set.
  return std::nullopt;
}

}  // namespace quorlane::test
