#include "connectivity/network/IPPConnection.h"

#include <fmt/format.h>

#include <algorithm>

#include "connectivity/ipp/IppMessage.h"
#include "connectivity/ipp/IppResponse.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/http/HttpClient.h"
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

IPPConnection::IPPConnection() : SpoolConnection(Paths::temp() / "print.job") {}

IPPConnection::~IPPConnection() {
  if (upload_) upload_->cancel();
}

std::string IPPConnection::currentPrinterAddress() const {
  std::lock_guard lock(addressMutex_);
  return currentPrinterAddress_;
}

void IPPConnection::setCurrentPrinterAddress(std::string address) {
  std::lock_guard lock(addressMutex_);
  currentPrinterAddress_ = std::move(address);
}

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

void IPPConnection::setBitmapSize() { bitmapSize_ = spoolSize(); }

void IPPConnection::connectToAddress(const std::string& address) {
  HttpRequest request;
  request.method = "POST";
  request.url = "http://" + address;
  request.headers = {{"Content-Type", "application/ipp"},
                     {"Transfer-Encoding", "chunked"},
                     {"User-Agent", fmt::format("Quillfern/iOS {}", kShortVersion)}};
  request.bodyFile = spoolPath();
  request.maxResponseBytes = kMaxReplyBytes;
  request.responseLimit = kReplyLimit;
  setBitmapSize();

  HttpCallbacks callbacks;
  callbacks.uploadProgress = [this](uint64_t sent) {
    // The count includes the chunk framing, so it ends a little past the size.
    float progress = bitmapSize_ ? std::min(static_cast<float>(sent) / static_cast<float>(bitmapSize_), 1.0f) : 1.0f;
    NotificationCenter::defaultCenter().post("SETPRINTPROGRESS", this, {{"progress", static_cast<double>(progress)}});
  };
  callbacks.completion = [this](HttpResult result) {
    upload_.reset();
    if (result.error) {
      uploadEnded(result.error);
    } else {
      uploadEnded(refusalOf(result.response.statusCode, result.response.body, requestId_));
    }
  };
  if (upload_) upload_->cancel();
  upload_ = HttpClient::shared().start(std::move(request), std::move(callbacks));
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

void IPPConnection::uploadEnded(std::optional<std::string> failure) {
  auto delegate = delegate_.lock();
  if (!delegate) return;
  if (failure) {
    delegate->ippConnection_hasFailedToSendDataDueToError(*this, *failure);
  } else {
    delegate->ippConnectionHasSentDataSuccessfully(*this);
  }
}

void IPPConnection::close() {
  if (upload_) {
    upload_->cancel();
    upload_.reset();
  }
  SpoolConnection::close();
}

}  // namespace quorlane
