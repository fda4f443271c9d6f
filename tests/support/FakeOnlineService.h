#pragma once
// The online printing service as its protocol defines it, on loopback: SOAP
// 1.1 operations at "/krService.asmx", the access-code lookup at
// "/krservice.asmx" and page uploads at "/upload" with "KR-Job", "KR-Page"
// and "KR-Token". Pages of jobs announced as "AES0" are decrypted with the
// job's key and must be JPEG images. A test can make any operation refuse,
// answer garbage or hang up. Like the real service it answers operations
// while a page is still on its way.

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Value.h"
#include "support/FakeHttpServer.h"

namespace quorlane {
class XmlElement;
}

namespace quorlane::test {

class FakeOnlineService {
 public:
  static constexpr const char* kLogin = "anna";
  static constexpr const char* kPassword = "s3cret&<";
  static constexpr const char* kToken = "tok-anna-1";
  static constexpr const char* kAccessCode = "A<1&";
  static constexpr const char* kBusinessDomain = "biz.example.test";
  static constexpr const char* kFileKey = "MDEyMzQ1Njc4OWFiY2RlZjAxMjM0NTY3ODlhYmNkZWY=";

  struct Page {
    std::string jobId;
    std::string pageHeader;  // "KR-Page"
    std::optional<std::string> token;
    bool encrypted = false;
    Bytes received;
    Bytes plain;  // decrypted when the job is encrypted
    bool jpeg = false;
  };

  FakeOnlineService();
  ~FakeOnlineService();

  // The printing domain to store in the settings: "127.0.0.1:port".
  std::string address() const { return server_.address(); }

  // Answers `success="false"` with that message (none: no message child).
  void refuse(const std::string& action, std::optional<std::string> message);
  // Answers text that is not XML.
  void malform(const std::string& action);
  // Closes the connection without an answer ("upload" for page uploads).
  void hangUp(const std::string& action);
  void setUploadStatus(int status);
  // How long it waits for more of a request before it drops it.
  void setPatience(std::chrono::milliseconds wait) { server_.setPatience(wait); }
  void setGiveFileKey(bool give);
  // Answers that operation only once released, as a busy service does, so
  // that a test's steps surely come first; other requests are answered
  // meanwhile. reset() releases every held operation too.
  void hold(const std::string& action);
  void release(const std::string& action);
  // Holds the answer to the next request of that operation (that one only)
  // until release(); other requests, of that operation too, are answered
  // meanwhile.
  void holdNext(const std::string& action);
  void release();
  // The account's favourites as (public id, title), echoed by every login
  // and changed by like and dislike; one ("fav-1") unless set.
  using Favourites = std::vector<std::pair<std::string, std::string>>;
  void setFavourites(Favourites favourites);
  Favourites favourites() const;
  // The "host:port" a new job's pages go to from now on, when the uploads
  // reach the service another way (through a slow link, say).
  void advertiseUploadsAt(std::string address);
  void reset();

  // Operation names in the order they arrived; page uploads are "upload".
  std::vector<std::string> actions() const;
  // The `data` element (or `Param` content) of the last request of that action.
  std::shared_ptr<XmlElement> lastData(const std::string& action) const;
  std::vector<Page> pages() const;
  // The job states by id: "open", "complete:<pages>" or "cancelled".
  std::map<std::string, std::string> jobs() const;
  std::vector<FakeHttpRequest> requests() const { return server_.requests(); }

 private:
  struct Job {
    bool encrypted = false;
    std::string state = "open";
  };
  FakeHttpResponse handle(const FakeHttpRequest& request);
  FakeHttpResponse respond(const FakeHttpRequest& request, std::string& operationName, bool& heldOnce);
  FakeHttpResponse operation(const std::string& action, const std::shared_ptr<XmlElement>& data);
  FakeHttpResponse upload(const FakeHttpRequest& request);
  FakeHttpResponse accessCode(const std::shared_ptr<XmlElement>& param);
  std::string favouritesXml() const;
  std::string loginReply(const std::shared_ptr<XmlElement>& data, bool& ok, std::string& message);

  mutable std::mutex mutex_;
  std::map<std::string, std::optional<std::string>> refusals_;
  std::set<std::string> malformed_;
  std::set<std::string> hangUps_;
  std::set<std::string> held_;
  std::set<std::string> holdNext_;
  bool nextReleased_ = true;
  std::condition_variable released_;
  Favourites favourites_;
  int uploadStatus_ = 200;
  bool giveFileKey_ = true;
  std::string uploadAddress_;
  std::vector<std::string> actions_;
  std::map<std::string, std::shared_ptr<XmlElement>> lastData_;
  std::vector<Page> pages_;
  std::map<std::string, Job> jobs_;
  int nextJob_ = 1;
  FakeHttpServer server_;  // last: it serves on a thread that uses the rest
};

// A printer as the service describes it.
std::string fakeServicePrinterXml(const std::string& publicId, const std::string& title);

}  // namespace quorlane::test
