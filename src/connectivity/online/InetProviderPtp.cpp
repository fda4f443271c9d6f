// The desktop print client's requests on the request frame of
// InetProvider.cpp: its printer list, a new job and the page uploads, all
// plain HTTP to the address DNS-SD gave for it. The client's replies carry
// no success flag; no session token is ever sent to it.

#include <fmt/format.h>

#include "connectivity/online/InetProvider.h"
#include "core/util/XmlElement.h"
#include "platform/graphics/JpegCodec.h"
#include "printing/model/HXPrinter.h"

namespace quorlane {

namespace {
constexpr int kJpegQuality = 90;
}  // namespace

void InetProvider::startPtpPrinters(Delegate delegate, const std::string& address) {
  startRequest("http://" + address + "/printers", {}, std::nullopt, &InetProvider::endPtpPrinters,
               std::move(delegate));
}

void InetProvider::startPtpNewJob(Delegate delegate, const std::shared_ptr<HXPrinter>& printer) {
  auto data = createJobData(printer, false, false);
  if (!data) return;
  auto body = data->outerXml();
  startRequest("http://" + printer->address().value_or("") + "/newjob", {}, Bytes(body.begin(), body.end()),
               &InetProvider::endPtpNewJob, std::move(delegate));
}

void InetProvider::startPostImage(Delegate delegate, const gfx::Image& image,
                                  const std::optional<std::string>& jobId, int32_t pageNo, int64_t pageCount,
                                  const std::string& url) {
  HttpHeaders headers{{"Content-Type", "image/jpeg"}};
  if (jobId) headers.emplace_back("KR-Job", *jobId);
  headers.emplace_back("KR-Page", fmt::format("{}/{}", pageNo, pageCount));
  startWithUrlRequest(pageUpload(requestWithUrl(url, headers, gfx::JpegCodec::encode(image, kJpegQuality))),
                      &InetProvider::endPostImage, std::move(delegate));
}

void InetProvider::endPtpPrinters(InetRequest& request) {
  auto root = XmlElement::elementWithData(request.receivedData());
  auto printers = root ? root->getChild("printers") : nullptr;
  if (request.delegate()) request.delegate()->inetProvider_PtpPrintersFinished(printers, request.urlRequest().url);
}

void InetProvider::endPtpNewJob(InetRequest& request) {
  auto root = XmlElement::elementWithData(request.receivedData());
  auto job = root ? root->getChild("job") : nullptr;
  auto id = job ? job->getAttribute("id") : std::nullopt;
  if (!id) {
    reportError("No job info in response", request.delegate());
    return;
  }
  if (request.delegate()) request.delegate()->inetProvider_PtpNewJobFinished(*id);
}

void InetProvider::endPostImage(InetRequest& request) {
  if (uploadAccepted(request) && request.delegate()) request.delegate()->inetProvider_PostImageFinished();
}

}  // namespace quorlane
