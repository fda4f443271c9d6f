#include "connectivity/network/UploadConnection.h"

#include <algorithm>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/http/HttpClient.h"

namespace quorlane {

UploadConnection::UploadConnection() : SpoolConnection(Paths::temp() / "print.job") {}

UploadConnection::~UploadConnection() {
  if (request_) request_->cancel();
}

std::string UploadConnection::currentPrinterAddress() const {
  std::lock_guard lock(stateMutex_);
  return currentPrinterAddress_;
}

void UploadConnection::setCurrentPrinterAddress(std::string address) {
  std::lock_guard lock(stateMutex_);
  currentPrinterAddress_ = std::move(address);
}

void UploadConnection::startRequest(HttpRequest request, HttpCallbacks callbacks) {
  if (request_) request_->cancel();
  uploading_ = false;
  auto completion = std::move(callbacks.completion);
  callbacks.completion = [this, completion = std::move(completion)](HttpResult result) {
    request_.reset();
    uploading_ = false;
    completion(std::move(result));
  };
  request_ = HttpClient::shared().start(std::move(request), std::move(callbacks));
}

void UploadConnection::uploadSpool(HttpRequest request) {
  request.bodyFile = spoolPath();
  // The printer's acknowledgements measure the upload, and a Cancel resets
  // it: nothing of a stopped job reaches the printer after its own buffer.
  request.ownConnection = true;
  // A slow printer reads a job of many MB for minutes: only a printer that
  // takes no byte for the request's idle limit fails it, never its length.
  request.responseLimit = HttpRequest::kNoResponseLimit;
  bitmapSize_ = spoolSize();
  HttpCallbacks callbacks;
  callbacks.uploadProgress = [this](uint64_t sent) {
    // A chunked body counts its framing too, so it ends a little past the size.
    float progress = bitmapSize_ ? std::min(float(sent) / float(bitmapSize_), 1.0f) : 1.0f;
    NotificationCenter::defaultCenter().post("SETPRINTPROGRESS", this, {{"progress", double(progress)}});
  };
  callbacks.completion = [this](HttpResult result) { uploadAnswered(result); };
  startRequest(std::move(request), std::move(callbacks));
  uploading_ = true;
}

bool UploadConnection::uploadAcknowledged() const {
  return uploading_ && request_ && request_->requestAcknowledged();
}

void UploadConnection::uploadEnded(const std::optional<std::string>& failure) {
  auto delegate = delegate_.lock();
  if (!delegate) return;
  if (failure) {
    delegate->uploadConnection_hasFailedToSendDataDueToError(*this, *failure);
  } else {
    delegate->uploadConnectionHasSentDataSuccessfully(*this);
  }
}

void UploadConnection::dropRequest() {
  if (request_) {
    request_->cancel();
    request_.reset();
  }
  uploading_ = false;
}

void UploadConnection::close() {
  dropRequest();
  SpoolConnection::close();
}

}  // namespace quorlane
