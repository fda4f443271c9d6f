#pragma once
// One request to a cloud service's REST interface: sent with the account's
// bearer token, tried again after a short pause when the service is busy or
// the connection broke, and answered once on the main thread with the body or
// a readable error. Redirects are followed. Cancelling silences it for good. Main thread only.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/http/HttpClient.h"

namespace quorlane::kits {

struct ServiceReply {
  long status = 0;
  std::vector<uint8_t> body;
  // Set when the request failed: no answer, or an answer other than 2xx.
  std::optional<std::string> error;
  // The body as JSON; a discarded value when it is none.
  nlohmann::json json() const;
};

class ServiceCall : public std::enable_shared_from_this<ServiceCall> {
 public:
  using Completion = std::function<void(ServiceReply)>;
  // Bytes received so far and bytes announced (0: not known).
  using Progress = std::function<void(uint64_t received, uint64_t expected)>;
  // How often a busy service or a broken connection is tried again.
  static constexpr int kRetries = 2;
  // The most a reply held in memory may hold, unless the request sets its
  // own bound; a download goes to the request's response file instead.
  static constexpr size_t kMaxReplyBytes = size_t(64) << 20;

  static std::shared_ptr<ServiceCall> start(HttpRequest request, int retries, Completion completion,
                                            Progress progress = {});
  void cancel();
  bool cancelled() const { return cancelled_; }

 private:
  ServiceCall(HttpRequest request, int retries, Completion completion, Progress progress)
      : request_(std::move(request)),
        retriesLeft_(retries),
        completion_(std::move(completion)),
        progress_(std::move(progress)) {}
  void send();
  void received(HttpResult result);

  HttpRequest request_;
  int retriesLeft_;
  int attempt_ = 0;
  int redirectsLeft_ = 5;
  Completion completion_;
  Progress progress_;
  std::shared_ptr<HttpTask> task_;
  Timer retryTimer_;
  bool cancelled_ = false;
};

// A text field of a reply's object; empty when missing or not text.
std::string stringField(const nlohmann::json& object, const char* key);

// The readable error of a failed answer: the service's own message when the
// body carries one.
std::string serviceErrorText(long status, const std::vector<uint8_t>& body);

}  // namespace quorlane::kits
