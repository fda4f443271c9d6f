/*
 * Runs a WS-Print job over HTTP. createPrintJob() asks the printer for a job ID, which spoolHead()
 * then embeds in the SendDocument part that opens the spool file. connectToAddress() uploads that
 * file as a multipart POST, and uploadAnswered() reports the outcome. jobOpen_ records whether the
 * printer holds a job this connection still has to cancel, and withdrawal_ holds a running
 * CancelJob request. Because spoolHead() reads jobID(), createPrintJob() must have completed
 * before the first spool write.
 */
#include "connectivity/network/WSDConnection.h"

#include <fmt/format.h>

#include "connectivity/network/WSDMessages.h"
#include "core/util/XmlElement.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/TcpJobEnd.h"
#include "platform/foundation/http/HttpClient.h"

namespace quorlane {

namespace {

using namespace std::chrono_literals;

std::shared_ptr<XmlElement> soapBody(std::span<const uint8_t> body) {
  auto root = XmlElement::elementWithData(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
  // nullptr is returned when the data is not XML or has no Body under either prefix.
  if (!root) return nullptr;
  auto found = root->getChild("soap:Body");
  return found ? found : root->getChild("SOAP-ENV:Body");
}

bool isFault(const XmlElement& body) {
  for (const auto& child : body.children()) {
    const auto& name = child->name();
    // This matches "Fault" or any prefixed name ending in ":Fault", such as "s:Fault" (7
    // characters). The length check needs at least one prefix character before the colon.
    if (name == "Fault" || (name.size() > 6 && name.compare(name.size() - 6, 6, ":Fault") == 0)) return true;
  }
  return false;
}

}  // namespace

std::string WSDConnection::jobID() const {
  std::lock_guard lock(stateMutex_);
  return jobID_;
}

std::optional<std::string> WSDConnection::refusalOf(long httpStatus, std::span<const uint8_t> body) {
  // A status outside 2xx, such as 500, is a refusal whatever the body says, and a 2xx that carries
  // a SOAP Fault is also a refusal.
  if (httpStatus < 200 || httpStatus > 299) return fmt::format("The printer answered with HTTP status {}", httpStatus);
  auto soap = soapBody(body);
  if (soap && isFault(*soap)) return "The printer refused the job";
  return std::nullopt;
}

std::optional<std::string> WSDConnection::jobIdOf(long httpStatus, std::span<const uint8_t> body,
                                                  std::string* failure) {
  // failure must point to a string, because it is written on every failing path.
  if (auto refusal = refusalOf(httpStatus, body)) {
    *failure = *refusal;
    return std::nullopt;
  }
  auto soap = soapBody(body);
  auto response = soap ? soap->getChild("wprt:CreatePrintJobResponse") : nullptr;
  auto id = response ? response->getChild("wprt:JobId") : nullptr;
  // A missing ID and an empty ID are treated alike.
  if (!id || id->innerText().empty()) {
    *failure = "The printer gave the job no identifier";
    return std::nullopt;
  }
  return id->innerText();
}

void WSDConnection::createPrintJob(std::function<void(std::optional<std::string>)> done) {
  HttpRequest request;
  request.method = "POST";
  request.url = currentPrinterAddress();
  request.headers = {{"Content-Type", "application/soap+xml"}, {"Connection", "close"}};
  const std::string envelope = wsd::createPrintJob(request.url);
  request.body.assign(envelope.begin(), envelope.end());
  request.idleLimit = 10s;
  // The flag is cleared before the request, so a failed create leaves no job for close() to
  // cancel.
  jobOpen_ = false;
  HttpCallbacks callbacks;
  callbacks.completion = [this, done = std::move(done)](HttpResult result) {
    if (result.error) {
      done("The printer could not be reached: " + *result.error);
      return;
    }
    std::string failure;
    auto id = jobIdOf(result.response.statusCode, result.response.body, &failure);
    if (!id) {
      done(failure);
      return;
    }
    {
      std::lock_guard lock(stateMutex_);
      // The ID is written under stateMutex_ because jobID() reads it under that lock.
      jobID_ = *id;
    }
    jobOpen_ = true;
    done(std::nullopt);
  };
  startRequest(std::move(request), std::move(callbacks));
}

HttpRequest WSDConnection::cancelRequest() const {
  HttpRequest request;
  request.method = "POST";
  request.url = currentPrinterAddress();
  request.headers = {{"Content-Type", "application/soap+xml"}, {"Connection", "close"}};
  const std::string envelope = wsd::cancelJob(request.url, jobID());
  request.body.assign(envelope.begin(), envelope.end());
  request.idleLimit = 10s;
  return request;
}

void WSDConnection::cancelJob() {
  // jobOpen_ is cleared before the request, so repeated calls send CancelJob at most once per job.
  if (!jobOpen_) return;
  jobOpen_ = false;
  // Apart from the job's own requests, which end with it; the printer's
  // answer changes nothing for the stopped job.
  HttpClient::shared().start(cancelRequest(), {});
}

// Returns true when a withdrawal is running or has been started. It returns false when no job is
// open or the printer has not yet acknowledged the whole upload.
bool WSDConnection::withdrawWholeJob() {
  if (withdrawal_) return true;
  if (!jobOpen_ || !uploadAcknowledged()) return false;
  jobOpen_ = false;
  // The completion checks the weak reference before touching this, so it does nothing once the
  // connection is destroyed.
  std::weak_ptr<SocketConnection> weak = weak_from_this();
  HttpCallbacks callbacks;
  callbacks.completion = [this, weak](HttpResult result) {
    // A withdrawal already cleared by close() also ends here, with no delegate call.
    if (!weak.lock() || !withdrawal_) return;
    withdrawal_.reset();
    // Only a printer that accepted CancelJob has dropped the job; the upload
    // it holds is let go either way.
    const bool accepted = !result.error && !refusalOf(result.response.statusCode, result.response.body);
    if (!accepted) QLOG_WARN("WS-Print: CancelJob not accepted: {}", result.error.value_or(
                                 fmt::format("HTTP status {}", result.response.statusCode)));
    dropRequest();
    // An accepted cancel still reaches the delegate as a failure, with the text "Stopped".
    uploadEnded(accepted ? std::optional<std::string>("Stopped") : localized(kUnconfirmedJob));
  };
  withdrawal_ = HttpClient::shared().start(cancelRequest(), std::move(callbacks));
  return true;
}

std::vector<uint8_t> WSDConnection::spoolHead() {
  // The body has two parts that share this delimiter: the SOAP SendDocument part and the raw
  // document bytes that follow the head.
  const std::string boundary = std::string("--") + kBoundary + "\r\n";
  std::string head = boundary;
  head += "Content-Type: application/xop+xml; type=application/soap_xop+xml; charset=UTF-8\r\n";
  head += "Content-Transfer-Encoding: binary\r\n";
  head += "Content-ID: <OperationRequest>\r\n\r\n";
  head += wsd::sendDocument(currentPrinterAddress(), jobID()) + "\r\n";
  head += boundary;
  head += "Content-Type: application/octet-stream\r\n";
  head += "Content-Transfer-Encoding: binary\r\n";
  head += "Content-ID : <000001>\r\n\r\n";
  return std::vector<uint8_t>(head.begin(), head.end());
}

std::vector<uint8_t> WSDConnection::spoolTail() {
  // The body ends with the closing delimiter of the multipart message.
  const std::string tail = std::string("\r\n--") + kBoundary + "--\r\n";
  return std::vector<uint8_t>(tail.begin(), tail.end());
}

// No TCP connect happens here: the address becomes the URL of the spool upload. The spool should
// be finished and closed first, because spoolSize() and the uploaded body see only what has
// reached the file.
void WSDConnection::connectToAddress(const std::string& address) {
  HttpRequest request;
  request.method = "POST";
  request.url = address;
  request.headers = {{"MIME-Version", "1.0"},
                     {"Content-Type", fmt::format("multipart/related; type=\"application/xop+xml\";boundary=\"{}\";"
                                                  "start=\"<OperationRequest>\";startinfo=\"application/soap+xml\"",
                                                  kBoundary)}};
  uploadSpool(std::move(request));
}

void WSDConnection::uploadAnswered(const HttpResult& result) {
  // A Cancel asked the printer to drop the job: its answer to CancelJob
  // tells how the job ended.
  if (withdrawal_) return;
  // A transport error takes precedence; otherwise the status and any SOAP Fault decide.
  auto failure = result.error ? result.error : refusalOf(result.response.statusCode, result.response.body);
  // The printer took the document: the job is its own to print now.
  if (!failure) jobOpen_ = false;
  uploadEnded(failure);
}

void WSDConnection::close() {
  // A job that failed or stopped would stay open on the printer, waiting for
  // its document or printing the part of it that came.
  if (auto withdrawal = std::exchange(withdrawal_, nullptr)) withdrawal->cancel();
  // This still cancels a job whose upload was never accepted, because jobOpen_ is still set.
  cancelJob();
  UploadConnection::close();
}

}  // namespace quorlane
