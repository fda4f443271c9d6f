#include "connectivity/network/IPPConnection.h"

#include <fmt/format.h>

#include "connectivity/ipp/IppMessage.h"
#include "connectivity/ipp/IppResponse.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/http/HttpClient.h"
#include "platform/net/PeerText.h"

namespace quorlane {

namespace {
// The application's short version, sent in the User-Agent.
constexpr const char* kShortVersion = "1.0";
// A Print-Job answer is a few hundred bytes, and so is the list of formats
// a printer takes.
constexpr size_t kMaxReplyBytes = 64 * 1024;
// How long a printer has to say which formats it takes.
constexpr auto kFormatsLimit = std::chrono::seconds(10);
constexpr uint8_t kGetPrinterAttributes = 0x0B;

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

// The HTTP POST that carries an IPP request to the printer.
HttpRequest postTo(const std::string& address) {
  HttpRequest request;
  request.method = "POST";
  request.url = "http://" + address;
  request.headers = {{"Content-Type", "application/ipp"}, {"User-Agent", fmt::format("Quillfern/iOS {}", kShortVersion)}};
  request.maxResponseBytes = kMaxReplyBytes;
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
  uploadSpool(std::move(request), [this](const HttpResponse& response) {
    return refusalOf(response.statusCode, response.body, requestId_);
  });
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
  HttpRequest http = postTo(address);
  // Closed once answered: the job goes on a connection of its own, and an
  // idle one left open would hold the printer.
  http.ownConnection = true;
  http.body = std::move(*body);
  http.idleLimit = kFormatsLimit;
  http.responseLimit = kFormatsLimit;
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
  startRequest(std::move(http), std::move(callbacks));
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
