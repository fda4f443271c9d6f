#include "connectivity/network/IPPConnection.h"

#include <fmt/format.h>

#include "connectivity/ipp/IppMessage.h"
#include "connectivity/ipp/IppResponse.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TcpJobEnd.h"
#include "platform/foundation/http/HttpClient.h"
#include "platform/net/PeerText.h"

namespace quorlane {

namespace {
// The application's short version, sent in the User-Agent.
constexpr const char* kShortVersion = "1.0";
// A Print-Job answer is a few hundred bytes, and so is the list of formats
// a printer takes.
constexpr size_t kMaxReplyBytes = 64 * 1024;
// How long a printer has to answer a question about itself or a job.
constexpr auto kQuestionLimit = std::chrono::seconds(10);
constexpr uint8_t kCancelJob = 0x08;
constexpr uint8_t kGetJobAttributes = 0x09;
constexpr uint8_t kGetPrinterAttributes = 0x0B;
constexpr int32_t kJobCompleted = 9;  // job-state
constexpr const char* kStopped = "Stopped";

// A request to the printer at `address`, with the attributes every operation
// opens with.
IppMessage operationFor(uint8_t operation, const std::string& address) {
  IppMessage request(operation);
  auto& attributes = request.operationAttributes();
  attributes.push_back(IppAttribute::attributeWithTag(0x47, "attributes-charset", "utf-8"));
  attributes.push_back(IppAttribute::attributeWithTag(0x48, "attributes-natural-language", "en-us"));
  attributes.push_back(IppAttribute::attributeWithTag(0x45, "printer-uri", "ipp://" + address));
  return request;
}

// The same for an operation on the printer's job `jobId`. The Print-Job
// request names no user, which a printer records as "anonymous".
IppMessage jobOperationFor(uint8_t operation, const std::string& address, int32_t jobId) {
  IppMessage request = operationFor(operation, address);
  auto& attributes = request.operationAttributes();
  attributes.push_back(IppAttribute::attributeWithTag(IppAttribute::kInteger, "job-id", jobId));
  attributes.push_back(IppAttribute::attributeWithTag(0x42, "requesting-user-name", "anonymous"));
  return request;
}

// The HTTP POST that carries an IPP request to the printer.
HttpRequest postTo(const std::string& address) {
  HttpRequest request;
  request.method = "POST";
  request.url = "http://" + address;
  request.headers = {{"Content-Type", "application/ipp"}, {"User-Agent", fmt::format("Quillfern/iOS {}", kShortVersion)}};
  request.maxResponseBytes = kMaxReplyBytes;
  return request;
}

// A short request beside the job, `body` posted to the printer at `address`
// and answered within kQuestionLimit. Closed once answered: the job goes on
// a connection of its own, and an idle one left open would hold the printer.
HttpRequest questionTo(const std::string& address, std::vector<uint8_t> body) {
  HttpRequest request = postTo(address);
  request.ownConnection = true;
  request.body = std::move(body);
  request.idleLimit = kQuestionLimit;
  request.responseLimit = kQuestionLimit;
  return request;
}
}  // namespace

std::vector<uint8_t> IPPConnection::spoolHead() {
  IppMessage request = operationFor(IppMessage::kPrintJob, currentPrinterAddress());
  request.operationAttributes().push_back(IppAttribute::attributeWithTag(0x42, "job-name", "Printed from iOS"));
  auto head = request.getData();
  if (!head) {
    recordFailure("the printer's address does not fit in an IPP request");
    return {};
  }
  requestId_ = request.sid();
  return *head;
}

void IPPConnection::connectToAddress(const std::string& address) {
  HttpRequest request = postTo(address);
  request.headers.insert(request.headers.begin() + 1, {"Transfer-Encoding", "chunked"});
  uploadSpool(std::move(request));
}

void IPPConnection::uploadAnswered(const HttpResult& result) {
  const auto& answer = result.response;
  const auto failure = result.error ? result.error : refusalOf(answer.statusCode, answer.body, requestId_);
  const auto job = result.error ? std::nullopt : jobIdOf(answer.body, requestId_);
  answerWait_.cancel();
  if (std::exchange(cancelling_, false)) {
    // The user stopped the job: a printer that answered without one dropped
    // it; one that numbered it may be printing it.
    if (!job) {
      uploadEnded(result.error ? result.error : std::optional<std::string>(kStopped));
      return;
    }
    cancelJob(*job, [this](bool printed) { uploadEnded(printed ? std::nullopt : std::optional<std::string>(kStopped)); });
    return;
  }
  // A job the printer numbered would print although the user is told it
  // failed.
  if (failure && job) cancelJob(*job, nullptr);
  uploadEnded(failure);
}

bool IPPConnection::cancelOnceAnswered() {
  if (cancelling_) return true;
  cancelling_ = uploadAcknowledged();
  if (cancelling_) {
    answerWait_ = quorlane::Timer(defaultIdleLimit(), [this] {
      if (!std::exchange(cancelling_, false)) return;
      dropRequest();
      uploadEnded(localized(kUnconfirmedJob));
    });
  }
  return cancelling_;
}

void IPPConnection::close() {
  cancelling_ = false;
  answerWait_.cancel();
  UploadConnection::close();
}

void IPPConnection::cancelJob(int32_t jobId, std::function<void(bool printed)> printed) {
  const std::string address = currentPrinterAddress();
  IppMessage question = jobOperationFor(kGetJobAttributes, address, jobId);
  question.operationAttributes().push_back(IppAttribute::attributeWithTag(0x44, "requested-attributes", "job-state"));
  auto cancel = jobOperationFor(kCancelJob, address, jobId).getData();
  auto state = question.getData();
  if (!cancel || !state) {
    if (printed) dispatch::main([printed = std::move(printed)] { printed(false); });
    return;
  }
  if (!printed) {
    // Apart from the job's own requests, which end with it.
    HttpClient::shared().start(questionTo(address, std::move(*cancel)), {});
    return;
  }
  HttpCallbacks cancelled;
  // Whatever the printer answered, the job's state says how it ended: a job
  // it completed before the Cancel-Job came was printed.
  cancelled.completion = [this, address, id = question.sid(), state = std::move(*state),
                          printed = std::move(printed)](HttpResult) mutable {
    HttpCallbacks told;
    told.completion = [id, printed = std::move(printed)](HttpResult result) {
      auto answer = result.error ? std::nullopt : IppResponse::parse(result.response.body);
      printed(answer && answer->requestId() == id && answer->integer("job-state") == kJobCompleted);
    };
    startRequest(questionTo(address, std::move(state)), std::move(told));
  };
  startRequest(questionTo(address, std::move(*cancel)), std::move(cancelled));
}

void IPPConnection::askDocumentFormats(const std::string& address,
                                       std::function<void(Formats, std::optional<std::string>)> done) {
  IppMessage request = operationFor(kGetPrinterAttributes, address);
  request.operationAttributes().push_back(
      IppAttribute::attributeWithTag(0x44, "requested-attributes", "document-format-supported"));
  auto body = request.getData();
  if (!body) {
    dispatch::main([done = std::move(done)] { done(std::nullopt, std::nullopt); });
    return;
  }
  HttpCallbacks callbacks;
  callbacks.completion = [id = request.sid(), done = std::move(done)](HttpResult result) {
    // Silence or an error leaves the printer to say at the job; an answer
    // over the bound is what the job's own would be: a failure.
    if (result.error) {
      done(std::nullopt, result.error == HttpRequest::kTooLarge ? result.error : std::nullopt);
      return;
    }
    done(formatsOf(result.response.statusCode, result.response.body, id), std::nullopt);
  };
  startRequest(questionTo(address, std::move(*body)), std::move(callbacks));
}

IPPConnection::Formats IPPConnection::formatsOf(long httpStatus, std::span<const uint8_t> body, int32_t requestId) {
  if (httpStatus < 200 || httpStatus > 299) return std::nullopt;
  auto response = IppResponse::parse(body);
  if (!response || response->requestId() != requestId || !IppResponse::isSuccess(response->statusCode())) {
    return std::nullopt;
  }
  for (const auto& attribute : response->attributes()) {
    if (attribute.name == "document-format-supported") return attribute.values;
  }
  return std::nullopt;
}

std::optional<int32_t> IPPConnection::jobIdOf(std::span<const uint8_t> body, int32_t requestId) {
  auto response = IppResponse::parse(body);
  if (!response || response->requestId() != requestId) return std::nullopt;
  return response->integer("job-id");
}

std::optional<std::string> IPPConnection::refusalOf(long httpStatus, std::span<const uint8_t> body,
                                                    int32_t requestId) {
  if (httpStatus < 200 || httpStatus > 299) return fmt::format("The printer answered with HTTP status {}", httpStatus);
  auto response = IppResponse::parse(body);
  if (!response) return "The printer's answer is no IPP response";
  if (response->requestId() != requestId) return "The printer's answer belongs to another request";
  if (IppResponse::isSuccess(response->statusCode())) return std::nullopt;
  auto message = response->statusMessage();
  return message ? fmt::format("The printer refused the job: {} (IPP status 0x{:04X})", net::PeerText::clean(*message),
                               response->statusCode())
                 : fmt::format("The printer refused the job (IPP status 0x{:04X})", response->statusCode());
}

}  // namespace quorlane
