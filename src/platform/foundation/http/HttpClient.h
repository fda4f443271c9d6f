#pragma once
// HTTP(S) requests on the main run loop. libcurl's multi interface does the
// transfers; its sockets are watched by the run loop and its wake-ups are run
// loop sources too, so requests never block the main thread and need no
// thread of their own. Every callback runs on the main thread.

#include <curl/curl.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/http/HttpRequest.h"

namespace quorlane {

class HttpClient;

// One running request. Dropping the handle does not stop the request.
class HttpTask {
 public:
  // Stops the request; no callback of it runs afterwards.
  void cancel();
  bool finished() const { return finished_; }
  // Whether the peer has acknowledged every byte of the request, its whole
  // body included, so that a reset would no longer keep any of it from the
  // peer; only a request on a connection of its own can tell, any other
  // says false.
  bool requestAcknowledged() const;

 private:
  friend class HttpClient;
  explicit HttpTask(uint64_t id) : id_(id) {}
  uint64_t id_;
  bool finished_ = false;
};

struct HttpCallbacks {
  // Bytes of the body sent so far.
  std::function<void(uint64_t sent)> uploadProgress;
  std::function<void(HttpResult result)> completion;
  // Bytes of the response received so far, and how many are announced (0
  // when the length is not known).
  std::function<void(uint64_t received, uint64_t expected)> downloadProgress = {};
};

class HttpClient {
 public:
  // The process-wide client; main thread only.
  static HttpClient& shared();

  std::shared_ptr<HttpTask> start(HttpRequest request, HttpCallbacks callbacks);

 private:
  struct Transfer;
  HttpClient();
  ~HttpClient() = delete;  // lives for the whole process

  static int onSocket(CURL* easy, curl_socket_t fd, int what, void* client, void* socketData);
  static int onTimer(CURLM* multi, long timeoutMs, void* client);
  static size_t onBodyRead(char* buffer, size_t size, size_t count, void* transfer);
  static size_t onBodyWrite(char* data, size_t size, size_t count, void* transfer);
  static size_t onHeader(char* data, size_t size, size_t count, void* transfer);
  static int onProgress(void* transfer, curl_off_t downTotal, curl_off_t down, curl_off_t upTotal, curl_off_t up);
  static curl_socket_t onOpenSocket(void* transfer, curlsocktype purpose, curl_sockaddr* address);
  static int onCloseSocket(void* client, curl_socket_t fd);

  void socketAction(curl_socket_t fd, int events);
  void collectFinished();
  void checkIdle(uint64_t id);
  void startResponseClock(Transfer& transfer);
  void finish(uint64_t id, HttpResult result);
  void remove(uint64_t id);
  void cancel(uint64_t id);
  void resetOwnConnection(Transfer& transfer);
  bool requestAcknowledged(uint64_t id) const;

  CURLM* multi_;
  std::map<curl_socket_t, std::unique_ptr<RunLoop::FdWatch>> watches_;
  unsigned wakeSource_ = 0;  // GLib source id of libcurl's next wake-up
  std::map<uint64_t, std::unique_ptr<Transfer>> transfers_;
  // The open sockets of requests on a connection of their own, and whose
  // they are (libcurl names a transfer's socket only once it has ended).
  std::map<curl_socket_t, uint64_t> ownSockets_;
  uint64_t nextId_ = 1;

  friend class HttpTask;
};

}  // namespace quorlane
