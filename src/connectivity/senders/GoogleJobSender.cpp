/*
 * Gets a Google access token by silent sign-in, draws the job's pages into one in-memory PDF, and
 * submits that PDF through the cloud provider to the printer selected in the list. startPages
 * registers this sender as the sign-in delegate. The sign-in answer calls start. drawNextPage then
 * asks for one page at a time, and each image's completion adds the page and asks for the next.
 * After the last page, post submits the document with the profile's copy count. A stop cancels the
 * provider and ends the job at once.
 */
#include "connectivity/senders/GoogleJobSender.h"

#include "core/settings/Settings.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/TcpJobEnd.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PdfContext.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXPrinterList.h"
#include "printing/model/HXProfile.h"

namespace quorlane {

// The base gets no InetProvider, so its provider() is empty; every service request here goes
// through googleProvider_ instead.
GoogleJobSender::GoogleJobSender(std::shared_ptr<GoogleCloudPrinterProvider> provider,
                                 std::shared_ptr<HXPrinterList> printers, std::shared_ptr<Settings> settings)
    : OnlineJobSender(nullptr),
      googleProvider_(std::move(provider)),
      printers_(std::move(printers)),
      settings_(std::move(settings)) {}

GoogleJobSender::~GoogleJobSender() = default;

void GoogleJobSender::startPages(int64_t count) {
  pageCount_ = count;
  stopped_ = false;
  auto& signIn = kits::GoogleSignIn::sharedInstance();
  // shared_from_this requires this sender to be owned by a shared_ptr; the cast is needed because
  // enable_shared_from_this is declared on OnlineJobSender.
  signIn.setDelegate(std::static_pointer_cast<GoogleJobSender>(shared_from_this()));
  signIn.setScopes({kScope});
  // The result arrives in signIn_didSignInForUser.
  signIn.signInSilently();
}

void GoogleJobSender::signIn_didSignInForUser(const std::optional<kits::GoogleUser>& user,
                                              const std::optional<std::string>& error) {
  // A sign-in answer that arrives after a stop or failure is ignored, because reportFailure has
  // already set ended.
  if (ended()) return;
  if (error || !user) {
    reportFailure("Google user is not authorized");
    return;
  }
  // The refresh token stays with the sign-in client, in the password store;
  // only the access token is kept, in memory.
  if (settings_) settings_->setGoogleAccessToken(user->accessToken);
  start();
}

void GoogleJobSender::start() {
  // Each start begins a fresh document and replaces any earlier one.
  pdf_ = gfx::PdfContext::createInMemory();
  currentPage_ = 1;
  drawNextPage();
}

void GoogleJobSender::drawNextPage() {
  if (stopped_ || ended()) return;
  // With pageCount_ 3, pages 1 to 3 are drawn; the call with currentPage_ 4 submits the document.
  if (currentPage_ > pageCount_) {
    post();
    return;
  }
  // requestPage drops the completion once the sender is stopped or ended, which breaks this chain
  // of calls.
  requestPage([this](const gfx::Image& image) {
    if (!image) {
      // The partial document is discarded.
      pdf_.reset();
      reportFailure("No image");
      return;
    }
    addPage(image);
    ++currentPage_;
    // The next page is requested only after this one is drawn, so one page is in flight at a time.
    drawNextPage();
  });
}

void GoogleJobSender::addPage(const gfx::Image& image) {
  gfx::Size size = image.size();
  pdf_->beginPage(size);
  pdf_->drawImage(image, gfx::Rect{0, 0, size.width, size.height});
  // finish is called here right after the last page is added.
  if (currentPage_ == pageCount_) pdf_->finish();
}

void GoogleJobSender::post() {
  // The printer is read at submission time, not when the job starts; a printer without a public id
  // cannot take the job.
  auto printer = printers_ ? printers_->selectedPrinter() : nullptr;
  if (!printer || !printer->publicId()) {
    reportFailure("No printer");
    return;
  }
  // If finishing the document fails, the job fails with the PDF context's own error text.
  if (!pdf_->finish()) {
    reportFailure(pdf_->error());
    return;
  }
  auto profile = printer->profile();
  // The reply holds only a weak pointer, so a sender released before the service answers is not
  // kept alive and the reply is dropped.
  std::weak_ptr<OnlineJobSender> weakSelf = shared_from_this();
  googleProvider_->submitPrintJobForPrinter(*printer->publicId(), kTitle, pdf_->data(), kContentType, kFileName,
                                            profile ? profile->copies() : 1, [weakSelf](auto error) {
                                              auto self = std::static_pointer_cast<GoogleJobSender>(weakSelf.lock());
                                              if (!self) return;
                                              if (error) {
                                                self->reportFailure(*error);
                                              } else {
                                                self->reportFinished();
                                              }
                                            });
}

void GoogleJobSender::stop() {
  // The service that has taken the page whole prints it, unless it drops it.
  const bool held = googleProvider_->holdsWholeUpload();
  // holdsWholeUpload is read before this cancel, because the cancel could change what it reports.
  googleProvider_->stop();
  stopped_ = true;
  // If the job has already ended, reportFailure ignores this call.
  reportFailure(held ? localized(kUnconfirmedJob) : std::string("Stopped"));
}

}  // namespace quorlane
