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
  // How often a busy service or a broken connection is tried again.
  static constexpr int kRetries = 2;

  static std::shared_ptr<ServiceCall> start(HttpRequest request, int retries, Completion completion);
  void cancel();
  bool cancelled() const { return cancelled_; }

 private:
  ServiceCall(HttpRequest request, int retries, Completion completion)
      : request_(std::move(request)), retriesLeft_(retries), completion_(std::move(completion)) {}
  void send();
  void received(HttpResult result);

  HttpRequest request_;
  int retriesLeft_;
  int attempt_ = 0;
  int redirectsLeft_ = 5;
  Completion completion_;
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
