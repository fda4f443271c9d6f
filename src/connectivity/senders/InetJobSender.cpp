/*
 * Sends a job to an online service through a chain of provider callbacks. startPages registers the
 * job, and the registration reply stores the job id and post address and asks for the file key.
 * The key reply starts the page loop. Each page is requested, encoded as JPEG, encrypted if asked,
 * and uploaded; the upload reply moves on to the next page. After the last page the job is marked
 * complete. Failures go through abandonJob, which marks the job cancelled and holds its reason in
 * pendingFailure_ until the service confirms the update.
 */
#include "connectivity/senders/InetJobSender.h"

#include "connectivity/online/AESEncryption.h"
#include "connectivity/online/InetProvider.h"
#include "connectivity/online/OnlineServiceEndpoints.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/JpegCodec.h"

namespace quorlane {

InetJobSender::InetJobSender(std::shared_ptr<InetProvider> provider) : OnlineJobSender(std::move(provider)) {}

InetJobSender::~InetJobSender() { QLOG_INFO("InetJobSender dealloc"); }

void InetJobSender::startPages(int64_t count) {
  pageCount_ = count;
  currentPage_ = 1;
  stopped_ = false;
  // This flag is the one inetProvider_MakeKeyFinished checks when the key arrives; the reply comes
  // to inetProvider_PrePostFinished.
  if (auto inet = provider()) inet->startPrePost(self(), encryptIfPossible());
}

void InetJobSender::inetProvider_PrePostFinished(const std::string& jobId,
                                                 const std::optional<std::string>& postAddress) {
  jobId_ = jobId;
  postAddress_ = postAddress;
  QLOG_INFO("job id: {} post-address: {}", jobId, postAddress.value_or("(none)"));
  // The key request uses the service's job-password prefix joined to the job id.
  if (auto inet = provider()) inet->startMakeKey(self(), jobId, OnlineServiceEndpoints::jobPasswordPrefix() + jobId);
}

void InetJobSender::inetProvider_MakeKeyFinished(const std::optional<std::string>& fileKey) {
  encryptKey_ = fileKey;
  // The job announced encrypted pages; sending them in the clear would go
  // against the user's choice.
  if (encryptIfPossible() && !encryptKey_) {
    abandonJob("The service gave no key to encrypt the pages");
    return;
  }
  postNextPage();
}

void InetJobSender::postNextPage() {
  if (stopped_ || ended()) return;
  auto inet = provider();
  if (!inet) return;
  // With pageCount_ 2, the call after page 2's upload has currentPage_ 3, so the job is marked
  // complete with 2 pages.
  if (currentPage_ > pageCount_) {
    QLOG_INFO("finalize");
    inet->startUpdateJob(self(), jobId_.value_or(""), InetProvider::kJobComplete, pageCount_);
    return;
  }
  QLOG_INFO("page: {}/{}", currentPage_, pageCount_);
  // The completion is dropped after a stop or end, so no page is encoded once the job is
  // cancelled.
  requestPage([this](const gfx::Image& image) {
    if (image) {
      QLOG_INFO("get image in block");
      postImage(image);
    } else {
      // No next page is requested here; the job ends when the cancel is answered.
      abandonJob("No image");
    }
    // postImage has already read currentPage_ before this increment, so each upload carries its
    // own page number.
    ++currentPage_;
  });
}

void InetJobSender::postImage(const gfx::Image& image) {
  auto bytes = gfx::JpegCodec::encode(image, kJpegQuality);
  // When encryption was asked for but no key came, the key reply has already abandoned the job.
  if (encryptIfPossible() && encryptKey_) {
    QLOG_INFO("Encrypt payload.");
    auto encrypted = AESEncryption::encryptDataHX(bytes, *encryptKey_);
    if (!encrypted) {
      abandonJob("The page could not be encrypted");
      return;
    }
    bytes = std::move(*encrypted);
  }
  if (auto inet = provider()) {
    inet->startPostImageInet(self(), std::move(bytes), jobId_, currentPage_, pageCount_, postAddress_.value_or(""),
                             false);
  }
}

// Only a confirmed upload starts the next page.
void InetJobSender::inetProvider_PostImageInetFinished() {
  QLOG_INFO("post image finished");
  postNextPage();
}

// This answers both the complete and the cancelled update. A held failure means abandonJob sent
// the cancel, a stop means the user did, and otherwise the job completed.
void InetJobSender::inetProvider_UpdateJobFinished() {
  if (pendingFailure_) {
    reportFailure(*pendingFailure_);
  } else if (stopped_) {
    reportFailure("Stopped");
  } else {
    reportFinished();
  }
}

void InetJobSender::inetProvider_Error(const std::string& message) {
  // A job the service has numbered is withdrawn, as a Cancel does, so that
  // nothing of a job the user was told failed is printed. A failure while
  // withdrawing it still ends it for its first reason.
  if (jobId_ && !pendingFailure_ && !stopped_) {
    abandonJob(message);
    return;
  }
  // If the job is already being withdrawn, the first reason wins over this error.
  reportFailure(pendingFailure_.value_or(message));
}

void InetJobSender::abandonJob(const std::string& message) {
  // The reason is set before the update is sent, so inetProvider_UpdateJobFinished reports it.
  pendingFailure_ = message;
  auto inet = provider();
  // Without a job id there is nothing to withdraw at the service.
  if (!inet || !jobId_) {
    reportFailure(message);
    return;
  }
  inet->startUpdateJob(self(), *jobId_, InetProvider::kJobCancelled, 0);
}

void InetJobSender::stop() {
  // The text is taken before stopRequests, because cancelling the requests could change what the
  // provider holds.
  const auto told = stoppedText();
  stopRequests();
  if (!stopped_ && !ended()) {
    stopped_ = true;
    // Clearing the held reason makes the cancel reply report "Stopped" instead of an earlier
    // failure.
    pendingFailure_.reset();
    auto inet = provider();
    if (jobId_ && inet) {
      inet->startUpdateJob(self(), *jobId_, InetProvider::kJobCancelled, 0);
    } else {
      reportFailure(told);
    }
  }
  // The flag is set even for a job that has already ended, so late page replies and postNextPage
  // still stop.
  stopped_ = true;
}

}  // namespace quorlane
