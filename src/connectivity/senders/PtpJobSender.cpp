/*
 * Sends a job straight to a printer: the provider opens a job, and then each page image is posted
 * over HTTP to the printer's address. Pages go one at a time, each after the previous upload's
 * reply. The job finishes once the last page is confirmed, with no update sent afterwards.
 */
#include "connectivity/senders/PtpJobSender.h"

#include "connectivity/online/InetProvider.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXPrinterList.h"

namespace quorlane {

PtpJobSender::PtpJobSender(std::shared_ptr<InetProvider> provider, std::shared_ptr<HXPrinterList> printers)
    : OnlineJobSender(std::move(provider)), printers_(std::move(printers)) {}

void PtpJobSender::startPages(int64_t count) {
  pageCount_ = count;
  currentPage_ = 1;
  stopped_ = false;
  auto printer = printers_ ? printers_->selectedPrinter() : nullptr;
  auto inet = provider();
  // A missing selection, address or provider fails the job before any request is sent.
  if (!printer || !printer->address() || !inet) {
    reportFailure("No printer");
    return;
  }
  address_ = *printer->address();
  inet->startPtpNewJob(self(), printer);
}

void PtpJobSender::inetProvider_PtpNewJobFinished(const std::string& jobId) {
  jobId_ = jobId;
  postNextPage();
}

void PtpJobSender::postNextPage() {
  if (stopped_ || ended()) return;
  if (currentPage_ > pageCount_) {
    reportFinished();
    return;
  }
  std::string url = "http://" + address_ + "/post";
  requestPage([this, url](const gfx::Image& image) {
    if (!image) {
      reportFailure("No image");
    } else if (auto inet = provider()) {
      // startPostImage reads currentPage_ before the increment below, so the upload carries its
      // own page number.
      inet->startPostImage(self(), image, jobId_, currentPage_, pageCount_, url);
    }
    ++currentPage_;
  });
}

void PtpJobSender::inetProvider_PostImageFinished() { postNextPage(); }

// The text is taken before the requests are cancelled, because cancelling could change what the
// provider holds.
void PtpJobSender::stop() {
  const auto told = stoppedText();
  stopRequests();
  stopped_ = true;
  reportFailure(told);
}

}  // namespace quorlane
