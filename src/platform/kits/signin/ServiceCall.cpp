/*
 * Runs one request through the shared HttpClient and turns its result into a single ServiceReply.
 * start sets the reply bound and sends. Each result goes to received, which follows a redirect,
 * schedules a retry on a timer, or builds the reply and hands it to the completion. Both paths
 * back into send capture a shared pointer, so the call stays alive while a request or timer is
 * pending. cancel clears the callbacks and sets cancelled_, which makes any later result do
 * nothing.
 */
#include "platform/kits/signin/ServiceCall.h"

#include <chrono>

#include "platform/foundation/Log.h"

namespace quorlane::kits {

// With exceptions off, a body that is not JSON, an empty one included, parses to a discarded
// value.
nlohmann::json ServiceReply::json() const { return nlohmann::json::parse(body, nullptr, false); }

std::string stringField(const nlohmann::json& object, const char* key) {
  return object.is_object() && object.contains(key) && object[key].is_string() ? object[key].get<std::string>()
                                                                               : std::string();
}

std::string serviceErrorText(long status, const std::vector<uint8_t>& body) {
  auto json = nlohmann::json::parse(body, nullptr, false);
  if (json.is_object()) {
    // Google and OneDrive: {"error": {"message": ...}}; Dropbox:
    // {"error_summary": ...}; OAuth: {"error_description": ...}.
    if (json.contains("error") && json["error"].is_object() && json["error"].contains("message") &&
        json["error"]["message"].is_string()) {
      return json["error"]["message"].get<std::string>();
    }
    // The nested message is tried first, then these top-level strings in order, so a body holding
    // both "error_summary" and "error" reports the summary.
    for (const char* key : {"error_summary", "error_description", "error"}) {
      if (json.contains(key) && json[key].is_string()) return json[key].get<std::string>();
    }
  }
  // For example, an HTML error page with status 503 gives "The service answered with status 503."
  return "The service answered with status " + std::to_string(status) + ".";
}

std::shared_ptr<ServiceCall> ServiceCall::start(HttpRequest request, int retries, Completion completion,
                                               Progress progress) {
  // A zero bound means the request set none, so kMaxReplyBytes applies.
  if (!request.maxResponseBytes) request.maxResponseBytes = kMaxReplyBytes;
  // The constructor is private and send uses shared_from_this, so the call must be owned by a
  // shared_ptr before its first send.
  std::shared_ptr<ServiceCall> call(
      new ServiceCall(std::move(request), retries, std::move(completion), std::move(progress)));
  call->send();
  return call;
}

void ServiceCall::cancel() {
  cancelled_ = true;
  retryTimer_.cancel();
  if (task_) task_->cancel();
  // Dropping the callbacks also releases what they captured; the progress lambda and received
  // check cancelled_, so neither callback runs again.
  completion_ = nullptr;
  progress_ = nullptr;
}

void ServiceCall::send() {
  // attempt_ counts every send, redirects included, and sets the length of the retry pause.
  ++attempt_;
  // The call keeps itself alive while its request runs.
  auto self = shared_from_this();
  HttpCallbacks callbacks;
  callbacks.completion = [self](HttpResult result) { self->received(std::move(result)); };
  if (progress_) {
    callbacks.downloadProgress = [self](uint64_t received, uint64_t expected) {
      if (!self->cancelled_ && self->progress_) self->progress_(received, expected);
    };
  }
  task_ = HttpClient::shared().start(request_, std::move(callbacks));
}

void ServiceCall::received(HttpResult result) {
  if (cancelled_) return;
  long status = result.response.statusCode;
  auto location = result.response.header("Location");
  if (!result.error && (status == 301 || status == 302 || status == 303 || status == 307) && location &&
      redirectsLeft_ > 0) {
    // Content often lives elsewhere (a storage host with a signed address):
    // the token stays with the service that was asked.
    --redirectsLeft_;
    if (location->starts_with("/")) {
      auto host = request_.url.find('/', request_.url.find("://") + 3);
      *location = request_.url.substr(0, host) + *location;
    }
    request_.url = *location;
    // For each of these four codes the next request is a GET without a body.
    request_.method = "GET";
    request_.body.clear();
    std::erase_if(request_.headers, [](const auto& header) { return header.first == "Authorization"; });
    send();
    return;
  }
  // A transport error, 429 or any 5xx counts as busy; any other status, 4xx included, is answered
  // at once.
  bool busy = result.error || status == 429 || status >= 500;
  if (busy && retriesLeft_ > 0) {
    --retriesLeft_;
    // A short pause that grows with each try gives a busy service room.
    auto self = shared_from_this();
    // The pause is 250 ms times the sends so far: 250 ms after the first, 500 ms after the second.
    retryTimer_ = Timer(std::chrono::milliseconds(250 * attempt_), [self] { self->send(); });
    return;
  }
  ServiceReply reply;
  reply.status = status;
  if (result.error) {
    reply.error = *result.error;
  } else if (status < 200 || status >= 300) {
    reply.error = serviceErrorText(status, result.response.body);
  }
  reply.body = std::move(result.response.body);
  // The completion is moved out before it runs, so a later result cannot answer a second time.
  auto completion = std::move(completion_);
  completion_ = nullptr;
  if (completion) completion(std::move(reply));
}

}  // namespace quorlane::kits
