#include "connectivity/network/IPPConnection.h"

#include <fmt/format.h>

#include "connectivity/ipp/IppMessage.h"
#include "connectivity/ipp/IppResponse.h"
#include "platform/net/PeerText.h"

namespace quorlane {

namespace {
// The application's short version, sent in the User-Agent.
constexpr const char* kShortVersion = "1.0";
// A Print-Job answer is a few hundred bytes.
constexpr size_t kMaxReplyBytes = 64 * 1024;
// How long the printer has for its whole answer once it has the job.
constexpr auto kReplyLimit = std::chrono::seconds(120);
}  // namespace

std::vector<uint8_t> IPPConnection::spoolHead() {
  IppMessage request(IppMessage::kPrintJob);
  auto& attributes = request.operationAttributes();
  attributes.push_back(IppAttribute::attributeWithTag(0x47, "attributes-charset", "utf-8"));
  attributes.push_back(IppAttribute::attributeWithTag(0x48, "attributes-natural-language", "en-us"));
  attributes.push_back(IppAttribute::attributeWithTag(0x45, "printer-uri", "ipp://" + currentPrinterAddress()));
  attributes.push_back(IppAttribute::attributeWithTag(0x42, "job-name", "Printed from iOS"));
  auto head = request.getData();
  if (!head) {
    recordFailure("the printer's address does not fit in an IPP request");
    return {};
  }
  requestId_ = request.sid();
  return *head;
}

void IPPConnection::connectToAddress(const std::string& address) {
  HttpRequest request;
  request.method = "POST";
  request.url = "http://" + address;
  request.headers = {{"Content-Type", "application/ipp"},
                     {"Transfer-Encoding", "chunked"},
                     {"User-Agent", fmt::format("Quillfern/iOS {}", kShortVersion)}};
  request.maxResponseBytes = kMaxReplyBytes;
  request.responseLimit = kReplyLimit;
  uploadSpool(std::move(request), [this](const HttpResponse& response) {
    return refusalOf(response.statusCode, response.body, requestId_);
  });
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
