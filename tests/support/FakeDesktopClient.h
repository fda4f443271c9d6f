#pragma once
// A desktop print client as its protocol defines it, on loopback: its
// printer list at GET "/printers", a new job at POST "/newjob" (answered
// with the job's id) and one JPEG page per POST "/post" with "KR-Job" and
// "KR-Page".

#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "support/FakeHttpServer.h"

namespace quorlane::test {

class FakeDesktopClient {
 public:
  struct Page {
    std::string jobId;
    std::string pageHeader;
    bool jpeg = false;
    std::string body = {};
  };

  FakeDesktopClient();
  std::string address() const { return server_.address(); }

  // Closes the connection without an answer at that path.
  void hangUp(const std::string& path);
  void setPostStatus(int status);
  // Answers "/newjob" with a root that is itself the job element.
  void setBareJobReply(bool bare);
  // How long it waits for more of a request before it drops it.
  void setPatience(std::chrono::milliseconds wait) { server_.setPatience(wait); }

  std::vector<std::string> paths() const;
  std::vector<std::string> newJobBodies() const;
  std::vector<Page> pages() const;
  std::vector<FakeHttpRequest> requests() const { return server_.requests(); }

 private:
  FakeHttpResponse handle(const FakeHttpRequest& request);

  mutable std::mutex mutex_;
  std::set<std::string> hangUps_;
  int postStatus_ = 200;
  bool bareJobReply_ = false;
  int nextJob_ = 1;
  std::vector<std::string> paths_;
  std::vector<std::string> newJobBodies_;
  std::vector<Page> pages_;
  FakeHttpServer server_;  // last: it serves on a thread that uses the rest
};

}  // namespace quorlane::test
