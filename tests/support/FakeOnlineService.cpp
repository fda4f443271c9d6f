/*
 * Plays the online print service over plain HTTP. handle() gets an answer from respond(), which
 * under mutex_ records the operation, applies any hang-up, malformed reply or refusal the test
 * set, and otherwise dispatches to operation(), accessCode() or upload(). Only once the answer is
 * built does handle() hold it back, giving up the lock while it waits, for as long as the
 * operation is held or its one-shot hold is not yet released. Favourites, jobs, recorded data and
 * uploaded pages live in members behind mutex_, and reset() returns them to their start.
 */
#include "support/FakeOnlineService.h"

#include <algorithm>
#include <span>

#include "connectivity/online/AESEncryption.h"
#include "connectivity/online/OnlineServiceEndpoints.h"
#include "core/util/XmlElement.h"

namespace quorlane::test {

namespace {

using security::AesCipher;

// What the favourites start as and go back to on reset().
const FakeOnlineService::Favourites kDefaultFavourites = {{"fav-1", "Office Favourite"}};

// Wraps an answer as <ActionResponse><ActionResult>…</ActionResult></ActionResponse> in a SOAP
// body, with the answer's XML inserted as it is.
std::string envelope(const std::string& action, const std::string& response) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
         "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
         "<" + action + "Response xmlns=\"http://kestrune.com/krService/\"><" + action + "Result>" + response +
         "</" + action + "Result></" + action + "Response></soap:Body></soap:Envelope>";
}

std::string success(const std::string& inner) { return "<response success=\"true\">" + inner + "</response>"; }

// Empty for a missing element or a missing child, so comparisons with the fixed credentials simply
// fail.
std::string text(const std::shared_ptr<XmlElement>& element, const char* child) {
  return element ? element->childText(child).value_or("") : std::string();
}

// The inverse of the page cipher: every chunk but the last lost its padding
// block, which is the encryption of sixteen 16s chained from the chunk's
// last cipher block.
std::optional<Bytes> decryptPage(const Bytes& page, const std::string& keyText) {
  // A page is a zero byte, the chunks' cipher bytes, and a final byte equal to 16 - n % 16, where
  // n = size - 18. A 58-byte page has n = 40 and must end in 8; if kChunkSize is at least 40, its
  // one chunk is bytes 1 to 48, which must decrypt to exactly 40 bytes.
  auto key = AESEncryption::pageKey(keyText);
  if (!key || page.size() < 18 || page.front() != 0) return std::nullopt;
  const size_t n = page.size() - 18;
  if (page.back() != 16 - n % 16) return std::nullopt;
  Bytes plain;
  for (size_t offset = 0; offset < n; offset += AESEncryption::kChunkSize) {
    size_t length = std::min(AESEncryption::kChunkSize, n - offset);
    bool last = offset + length == n;
    // The last chunk is rounded up to whole blocks including its padding: a last chunk of 32 bytes
    // takes 48, since full padding adds a block.
    auto chunk = std::span(page).subspan(1 + offset, last ? length + 16 - length % 16 : length);
    Bytes cipher(chunk.begin(), chunk.end());
    if (!last) {
      AesCipher::Iv chain;
      // The chunk's last cipher block chains the padding block it lost; of that encryption only
      // the first 16 bytes are kept.
      std::copy_n(chunk.end() - 16, 16, chain.begin());
      auto pad = AesCipher::encrypt256Cbc(*key, chain, Bytes(16, 16));
      if (!pad) return std::nullopt;
      cipher.insert(cipher.end(), pad->begin(), pad->begin() + 16);
    }
    // Every chunk decrypts from the same page IV.
    auto part = AesCipher::decrypt256Cbc(*key, AESEncryption::pageIv(), cipher);
    // Any chunk that fails or comes out at the wrong length makes the whole page nullopt.
    if (!part || part->size() != length) return std::nullopt;
    plain.insert(plain.end(), part->begin(), part->end());
  }
  return plain;
}

}  // namespace

std::string fakeServicePrinterXml(const std::string& publicId, const std::string& title) {
  return "<printer online=\"true\"><title>" + title + "</title><location>Floor 2</location><public-id>" + publicId +
         "</public-id><details><landscape>1</landscape><capabilities color=\"true\"/><paper-formats>"
         "<paper-format format=\"9\" width=\"2100\" height=\"2970\" name=\"A4\"/></paper-formats>"
         "<bins><bin bin=\"1\" name=\"Tray 1\"/></bins></details></printer>";
}

// Concurrent, so a held answer does not stop the service from answering other requests.
FakeOnlineService::FakeOnlineService()
    : favourites_(kDefaultFavourites), server_([this](const FakeHttpRequest& r) { return handle(r); }, std::nullopt, true) {}

// Clearing the holds on destruction wakes any handler still parked in handle().
FakeOnlineService::~FakeOnlineService() { reset(); }

void FakeOnlineService::hold(const std::string& action) {
  std::lock_guard lock(mutex_);
  held_.insert(action);
}

void FakeOnlineService::release(const std::string& action) {
  {
    std::lock_guard lock(mutex_);
    held_.erase(action);
  }
  // Waiters recheck their own condition, so waking all of them is harmless for those still held.
  released_.notify_all();
}

void FakeOnlineService::setFavourites(Favourites favourites) {
  std::lock_guard lock(mutex_);
  favourites_ = std::move(favourites);
}

FakeOnlineService::Favourites FakeOnlineService::favourites() const {
  std::lock_guard lock(mutex_);
  return favourites_;
}

void FakeOnlineService::refuse(const std::string& action, std::optional<std::string> message) {
  std::lock_guard lock(mutex_);
  // A message of nullopt refuses with no <message> element.
  refusals_[action] = std::move(message);
}

void FakeOnlineService::malform(const std::string& action) {
  std::lock_guard lock(mutex_);
  malformed_.insert(action);
}

void FakeOnlineService::hangUp(const std::string& action) {
  std::lock_guard lock(mutex_);
  hangUps_.insert(action);
}

void FakeOnlineService::setUploadStatus(int status) {
  std::lock_guard lock(mutex_);
  uploadStatus_ = status;
}

void FakeOnlineService::setGiveFileKey(bool give) {
  std::lock_guard lock(mutex_);
  giveFileKey_ = give;
}

void FakeOnlineService::reset() {
  std::lock_guard lock(mutex_);
  refusals_.clear();
  malformed_.clear();
  hangUps_.clear();
  held_.clear();
  holdNext_.clear();
  // Every waiting handler goes once the lock is given up. nextJob_ is not reset, so job ids keep
  // rising across resets.
  nextReleased_ = true;
  released_.notify_all();
  favourites_ = kDefaultFavourites;
  uploadStatus_ = 200;
  giveFileKey_ = true;
  actions_.clear();
  lastData_.clear();
  pages_.clear();
  jobs_.clear();
  uploadAddress_.clear();
  server_.clearRequests();
}

void FakeOnlineService::advertiseUploadsAt(std::string address) {
  std::lock_guard lock(mutex_);
  uploadAddress_ = std::move(address);
}

std::vector<std::string> FakeOnlineService::actions() const {
  std::lock_guard lock(mutex_);
  return actions_;
}

std::shared_ptr<XmlElement> FakeOnlineService::lastData(const std::string& action) const {
  std::lock_guard lock(mutex_);
  auto it = lastData_.find(action);
  return it == lastData_.end() ? nullptr : it->second;
}

std::vector<FakeOnlineService::Page> FakeOnlineService::pages() const {
  std::lock_guard lock(mutex_);
  return pages_;
}

std::map<std::string, std::string> FakeOnlineService::jobs() const {
  std::lock_guard lock(mutex_);
  std::map<std::string, std::string> states;
  // Only each job's state goes out, keyed by job id.
  for (const auto& [id, job] : jobs_) states[id] = job.state;
  return states;
}

FakeHttpResponse FakeOnlineService::handle(const FakeHttpRequest& request) {
  std::string action;
  bool heldOnce = false;
  // respond() makes its changes, such as creating a job, when the request arrives; only the reply
  // is delayed.
  auto response = respond(request, action, heldOnce);
  // The wait lets the lock go: the service goes on answering other requests.
  std::unique_lock lock(mutex_);
  // An upload leaves action empty and heldOnce false, so hold("upload") never delays it.
  released_.wait(lock, [&] { return !held_.count(action) && (!heldOnce || nextReleased_); });
  return response;
}

void FakeOnlineService::holdNext(const std::string& action) {
  std::lock_guard lock(mutex_);
  holdNext_.insert(action);
  // One flag serves every one-shot hold, so release() lets all of them go at once.
  nextReleased_ = false;
}

void FakeOnlineService::release() {
  {
    std::lock_guard lock(mutex_);
    nextReleased_ = true;
  }
  released_.notify_all();
}

FakeHttpResponse FakeOnlineService::respond(const FakeHttpRequest& request, std::string& operationName,
                                           bool& heldOnce) {
  std::lock_guard lock(mutex_);
  // Uploads go to upload() before any SOAP parsing; among the test's settings only
  // hangUp("upload") and the upload status affect them.
  if (request.path() == "/upload") return upload(request);
  // "/krService.asmx" carries the operations; "/krservice.asmx", in lower case, only the
  // access-code lookup.
  if (request.method != "POST" || (request.path() != "/krService.asmx" && request.path() != "/krservice.asmx")) {
    return {404, "text/plain", "no such operation"};
  }
  auto root = XmlElement::elementWithData(request.body);
  auto body = root ? root->getChild("soap:Body") : nullptr;
  auto action = body ? body->firstChild() : nullptr;
  auto param = action ? action->getChild("Param") : nullptr;
  // The Content-Type must be exactly "text/xml"; a suffix such as a charset makes the request a
  // 400.
  if (!param || request.header("Content-Type") != "text/xml") return {400, "text/plain", "not a service request"};
  const std::string name = action->name();
  // Recorded before the hang-up, malformed and refusal checks, so an action answered that way
  // still shows in actions(), while lastData() keeps its earlier data.
  actions_.push_back(name);
  operationName = name;
  // The one-shot hold is used up by this request even if it is then hung up or refused.
  heldOnce = holdNext_.erase(name) > 0;
  if (hangUps_.count(name)) return FakeHttpResponse::hangingUp();
  // A 200 whose body is not XML, as from a gateway page in front of the service.
  if (malformed_.count(name)) return {200, "text/html", "<html><body>Gateway says hello"};
  if (auto refusal = refusals_.find(name); refusal != refusals_.end()) {
    std::string message = refusal->second ? "<message>" + *refusal->second + "</message>" : std::string();
    return {200, "text/xml", envelope(name, "<response success=\"false\">" + message + "</response>")};
  }
  if (request.path() == "/krservice.asmx") {
    // For the access-code path the whole Param is kept, not a data child.
    lastData_[name] = param;
    return accessCode(param);
  }
  auto data = param->getChild("data");
  // Null when Param has no data child; operation() then refuses with "No data".
  lastData_[name] = data;
  return operation(name, data);
}

std::string FakeOnlineService::favouritesXml() const {
  std::string xml;
  for (const auto& [id, title] : favourites_) xml += fakeServicePrinterXml(id, title);
  return xml;
}

std::string FakeOnlineService::loginReply(const std::shared_ptr<XmlElement>& data, bool& ok, std::string& message) {
  // The answer is the same for all four ways in (password, token, access code, registration): the
  // fixed token, user 42 and the current favourites. Any <user> element registers, and message is
  // used only when ok is false.
  bool byPassword = data->getChild("login") && text(data, "login") == kLogin && text(data, "password") == kPassword;
  bool byToken = data->getChild("token") && text(data, "token") == kToken;
  bool byCode = data->getChild("access-code") && text(data, "access-code") == kAccessCode;
  bool registering = data->getChild("user") != nullptr;
  ok = byPassword || byToken || byCode || registering;
  message = "Wrong login or password";
  return success(std::string("<token>") + kToken +
                 "</token><user id=\"42\"><mail>anna@example.test</mail><login>anna</login><nick>ann</nick>"
                 "<name>Anna Example</name></user><favorites>" +
                 favouritesXml() + "</favorites>");
}

FakeHttpResponse FakeOnlineService::operation(const std::string& action, const std::shared_ptr<XmlElement>& data) {
  auto reply = [&](const std::string& response) { return FakeHttpResponse{200, "text/xml", envelope(action, response)}; };
  auto refused = [&](const std::string& message) {
    return reply("<response success=\"false\"><message>" + message + "</message></response>");
  };
  if (!data) return refused("No data");
  bool tokenValid = text(data, "token") == kToken;
  if (action == "Login" || action == "UserRegister") {
    bool ok = false;
    std::string message;
    auto answer = loginReply(data, ok, message);
    return ok ? reply(answer) : refused(message);
  }
  // Logout and Logoff need the token; PasswordReminder and UpdateProfile succeed without it; every
  // operation from here on needs it.
  if (action == "Logout" || action == "Logoff") return tokenValid ? reply(success("")) : refused("Unknown session");
  if (action == "PasswordReminder" || action == "UpdateProfile") return reply(success(""));
  if (!tokenValid) return refused("Session expired");
  if (action == "SearchPrinters") {
    return reply(success(fakeServicePrinterXml("pub-1", "Library Printer") +
                         fakeServicePrinterXml("pub-2", "Lobby Printer")));
  }
  if (action == "ChangePrinters") {
    auto id = text(data->getChild("printer"), "public-id");
    auto known = std::find_if(favourites_.begin(), favourites_.end(), [&](const auto& f) { return f.first == id; });
    // Disliking an unknown printer or liking a known one changes nothing, so a repeated request
    // leaves a single entry.
    if (data->getAttribute("action") == "dislike" && known != favourites_.end()) favourites_.erase(known);
    if (data->getAttribute("action") == "like" && known == favourites_.end()) favourites_.emplace_back(id, "Liked Printer");
    // The printer comes back only when the request asks for its echo.
    if (data->getAttribute("echo") != "full") return reply(success(""));
    return reply(success(fakeServicePrinterXml(id, "Liked Printer")));
  }
  if (action == "PrePostJob2") {
    auto job = data->getChild("job");
    // Ids run "job-" plus nextJob_; a job is encrypted only for encrypt-method "AES0", and uploads
    // go to this server unless advertiseUploadsAt set another address.
    std::string id = "job-" + std::to_string(nextJob_++);
    jobs_[id].encrypted = text(job, "encrypt-method") == "AES0";
    const std::string uploads = uploadAddress_.empty() ? server_.address() : uploadAddress_;
    return reply(success("<job id=\"" + id + "\"/><post-address>http://" + uploads + "/upload</post-address>"));
  }
  auto job = data->getChild("job");
  // A request without a job, or naming one that PrePostJob2 did not create, is refused as "Unknown
  // job".
  auto id = job ? job->getAttribute("id").value_or("") : std::string();
  auto known = jobs_.find(id);
  if (known == jobs_.end()) return refused("Unknown job");
  if (action == "MakeKey") {
    // The password must be the job password prefix followed by the job id; after
    // setGiveFileKey(false) success comes without a file key.
    if (text(data, "password") != OnlineServiceEndpoints::jobPasswordPrefix() + id) return refused("Wrong job password");
    return reply(success(giveFileKey_ ? std::string("<file-key>") + kFileKey + "</file-key>" : std::string()));
  }
  if (action == "UpdateJob") {
    auto status = job->getAttribute("new-status").value_or("");
    // "1" completes with the page count, such as "complete:3", or "complete:?" without a pages
    // attribute; "-1" cancels; any other value leaves the state as it was.
    known->second.state = status == "1" ? "complete:" + job->getAttribute("pages").value_or("?")
                          : status == "-1" ? "cancelled"
                                           : known->second.state;
    return reply(success(""));
  }
  return refused("Unknown operation");
}

FakeHttpResponse FakeOnlineService::upload(const FakeHttpRequest& request) {
  actions_.push_back("upload");
  if (hangUps_.count("upload")) return FakeHttpResponse::hangingUp();
  Page page;
  // Missing headers give empty job and page strings and an empty token.
  page.jobId = request.header("KR-Job").value_or("");
  page.pageHeader = request.header("KR-Page").value_or("");
  page.token = request.header("KR-Token");
  page.received.assign(request.body.begin(), request.body.end());
  auto job = jobs_.find(page.jobId);
  if (request.method != "POST" || job == jobs_.end() || page.token != std::string(kToken)) {
    // A refused upload is still listed in pages(), with nothing decrypted.
    pages_.push_back(page);
    return {400, "text/plain", "refused"};
  }
  page.encrypted = job->second.encrypted;
  if (page.encrypted) {
    // A page that fails to decrypt keeps empty plain bytes, and so is refused as not an image.
    page.plain = decryptPage(page.received, kFileKey).value_or(Bytes());
  } else {
    page.plain = page.received;
  }
  // An image here is more than three bytes starting with 0xFF 0xD8.
  page.jpeg = page.plain.size() > 3 && page.plain[0] == 0xFF && page.plain[1] == 0xD8;
  pages_.push_back(page);
  if (!page.jpeg) return {400, "text/plain", "not an image"};
  // The status chosen by setUploadStatus goes only to accepted images.
  return {uploadStatus_, "text/plain", ""};
}

FakeHttpResponse FakeOnlineService::accessCode(const std::shared_ptr<XmlElement>& param) {
  bool known = text(param, "access-code") == kAccessCode;
  std::string response = known ? std::string("<response success=\"true\"><access-code-value>") + kBusinessDomain +
                                     "</access-code-value></response>"
                               : std::string("<response success=\"false\"/>");
  // The envelope is always named GetAccessCode, whatever element the request carried.
  return {200, "text/xml", envelope("GetAccessCode", response)};
}

}  // namespace quorlane::test
