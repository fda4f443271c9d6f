/*
 * Serves a desktop print client's loopback protocol and records every request path, each "/newjob"
 * body and each posted page, under one mutex that the setters and readers share; the readers
 * return copies.
 */
#include "support/FakeDesktopClient.h"

#include "support/FakeOnlineService.h"

namespace quorlane::test {

FakeDesktopClient::FakeDesktopClient() : server_([this](const FakeHttpRequest& r) { return handle(r); }) {}

void FakeDesktopClient::hangUp(const std::string& path) {
  std::lock_guard lock(mutex_);
  hangUps_.insert(path);
}

void FakeDesktopClient::setPostStatus(int status) {
  std::lock_guard lock(mutex_);
  postStatus_ = status;
}

void FakeDesktopClient::setBareJobReply(bool bare) {
  std::lock_guard lock(mutex_);
  bareJobReply_ = bare;
}

std::vector<std::string> FakeDesktopClient::paths() const {
  std::lock_guard lock(mutex_);
  return paths_;
}

std::vector<std::string> FakeDesktopClient::newJobBodies() const {
  std::lock_guard lock(mutex_);
  return newJobBodies_;
}

std::vector<FakeDesktopClient::Page> FakeDesktopClient::pages() const {
  std::lock_guard lock(mutex_);
  return pages_;
}

FakeHttpResponse FakeDesktopClient::handle(const FakeHttpRequest& request) {
  std::lock_guard lock(mutex_);
  const std::string path = request.path();
  // Recorded before the hang-up check, so a path that is hung up still appears in paths().
  paths_.push_back(path);
  if (hangUps_.count(path)) return FakeHttpResponse::hangingUp();
  if (path == "/printers" && request.method == "GET") {
    return {200, "text/xml",
            "<client><printers>" + fakeServicePrinterXml("desk-1", "Study Laser") +
                fakeServicePrinterXml("desk-2", "Study Inkjet") + "</printers></client>"};
  }
  if (path == "/newjob" && request.method == "POST") {
    newJobBodies_.push_back(request.body);
    // Ids run pj-1, pj-2 and on, and advance only on a POST to "/newjob", under the same lock.
    std::string job = "<job id=\"pj-" + std::to_string(nextJob_++) + "\"/>";
    return {200, "text/xml", bareJobReply_ ? job : "<reply>" + job + "</reply>"};
  }
  if (path == "/post" && request.method == "POST") {
    // A page counts as JPEG when its body has more than three bytes and begins with FF D8, the
    // JPEG start-of-image marker; a missing header is kept as an empty string.
    Page page{request.header("KR-Job").value_or(""), request.header("KR-Page").value_or(""),
              request.body.size() > 3 && static_cast<unsigned char>(request.body[0]) == 0xFF &&
                  static_cast<unsigned char>(request.body[1]) == 0xD8,
              request.body};
    pages_.push_back(page);
    // Every page is recorded, but a non-JPEG one gets 400 whatever setPostStatus chose.
    return {page.jpeg ? postStatus_ : 400, "text/plain", ""};
  }
  return {404, "text/plain", "no such path"};
}

}  // namespace quorlane::test
