/*
 * Runs the Star page loop on the main thread: startPages resets the job and calls postNextPage,
 * which asks the delegate for each page image; postPage hands a usable image to
 * postPageToStarMicronPrinter, which dithers it, builds the commands and writes them to the port
 * on a worker, and the result comes back to postNextPage. inThisJob stamps every continuation with
 * the job number, so steps of an ended or newer job are dropped. finish reports the end once, and
 * stop ends the job with "Stopped" without waiting for the worker.
 */
#include "connectivity/senders/StarMicronJobSender.h"

#include "connectivity/senders/StarMicronCommunication.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TextCase.h"
#include "platform/foundation/WorkerPool.h"
#include "platform/kits/star/StarCommandBuilder.h"
#include "printing/drivers/ModelCapability.h"
#include "printing/model/HXPrinter.h"

namespace quorlane {

namespace {
constexpr const char* kStopped = "Stopped";
constexpr const char* kNoImage = "No image";
constexpr const char* kPrinterError = "Printer error";
constexpr const char* kUnknownModel = "This Star printer model is not supported";

struct WidthRule {
  const char* word;
  int32_t dots;
};
// Checked in order by substring: the first word found in the title gives the width.
constexpr WidthRule kWidths[] = {{"l200", 384}, {"l220", 384}, {"l230", 384}, {"t300", 576}, {"t400", 832}};

}  // namespace

int32_t StarMicronJobSender::bitmapWidthForTitle(const std::string& lowerCaseTitle) {
  for (const auto& rule : kWidths) {
    // For example "star sm-l200" contains "l200" and gets 384 dots; a title with none of the words
    // gives 0.
    if (lowerCaseTitle.find(rule.word) != std::string::npos) return rule.dots;
  }
  return 0;
}

void StarMicronJobSender::startPages(int64_t count) {
  // A new job number turns every continuation of an earlier job into a no-op in inThisJob.
  ++job_;
  finished_ = false;
  error_.reset();
  pageCount_ = count;
  pageNo_ = 0;
  copyNo_ = 1;
  copyCount_ = copiesOfPrinter();
  currentPrinterTitle_ = printer() ? lowercase(printer()->title().value_or("")) : "";
  // With no printer the loop still starts, and postNextPage ends the job at once with this error.
  if (!printer()) error_ = kPrinterError;
  postNextPage();
}

std::function<void()> StarMicronJobSender::inThisJob(std::function<void()> step) {
  return [self = shared_from_this(), job = job_, step = std::move(step)] {
    // The job number is captured when the continuation is made and compared when it runs.
    if (self->job_ == job && !self->finished_) step();
  };
}

void StarMicronJobSender::postNextPage() {
  if (finished_) return;
  if (error_) {
    finish();
    return;
  }
  if (!advancePage(pageNo_, copyNo_, pageCount_, copyCount_)) {
    allPagesDone();
    return;
  }
  progress_ = 0;
  auto receiver = delegate();
  if (!receiver) {
    error_ = kNoImage;
    finish();
    return;
  }
  // The image callback holds no strong reference to the sender; once on the main thread the page
  // goes through inThisJob.
  std::weak_ptr<StarMicronJobSender> weakSelf = weak_from_this();
  receiver->jobSender_ImageAsyncForPage(pageNo_, pageCount_, copyNo_, copyCount_, [weakSelf](gfx::Image image) {
    auto self = weakSelf.lock();
    if (!self) return;
    dispatch::main(self->inThisJob([self, image = std::move(image)] { self->postPage(image); }));
  });
}

void StarMicronJobSender::postPage(const gfx::Image& image) {
  if (image.isNull()) {
    error_ = kNoImage;
    postNextPage();
    return;
  }
  postPageToStarMicronPrinter(image);
}

std::string StarMicronJobSender::portName() const {
  return "TCP:" + (printer() ? printer()->address().value_or("") : std::string());
}

std::optional<int32_t> StarMicronJobSender::bitmapWidth() const {
  const int32_t width = bitmapWidthForTitle(currentPrinterTitle_);
  // None makes the caller fall back to the emulation's paper width.
  return width > 0 ? std::optional<int32_t>(width) : std::nullopt;
}

void StarMicronJobSender::postPageToStarMicronPrinter(const gfx::Image& image) {
  const int32_t model = ModelCapability::modelIndexAtModelName(printer()->title().value_or(""));
  const int32_t emulation = ModelCapability::emulationAtModelIndex(model);
  const auto settings = ModelCapability::portSettingsAtModelIndex(model);
  const int32_t width = bitmapWidth().value_or(ModelCapability::paperWidthOfEmulation(emulation));
  auto done = [self = shared_from_this()](std::optional<std::string> failure) {
    // None on success, so the loop goes on; a failure makes the next postNextPage finish the job.
    self->error_ = std::move(failure);
    self->postNextPage();
  };
  // The page's conversion and the port write take seconds; the main loop
  // keeps running meanwhile.
  WorkerPool::shared().startThread([self = shared_from_this(), image, emulation, settings, width, port = portName(),
                                    done] {
    std::optional<std::string> failure;
    auto builder = star::CommandBuilder::create(emulation);
    if (!builder || !settings) {
      failure = kUnknownModel;
    } else {
      builder->beginDocument();
      if (!builder->appendBitmap(self->converter_.imageByConvertingToBlackAndWhite(image), false, width, true,
                                 star::BitmapPosition::Center)) {
        failure = kNoImage;
      } else {
        builder->appendCutPaper(star::CutPaperAction::PartialCutWithFeed);
        builder->endDocument();
        failure = StarMicronCommunication::sendCommands(builder->commands(), port, *settings, kPortTimeoutMillis);
      }
    }
    if (failure) QLOG_ERROR("Star page not printed: {}", *failure);
    // A page whose job was stopped or replaced meanwhile has its result dropped here.
    dispatch::main(self->inThisJob([done, failure] { done(failure); }));
  });
}

void StarMicronJobSender::finish() {
  // Keeps reportEnd to once per job; stop and a late page result both pass through here.
  if (finished_) return;
  finished_ = true;
  if (error_) QLOG_ERROR("error: {}", *error_);
  reportEnd(error_);
}

void StarMicronJobSender::stop() {
  if (finished_) return;
  // A page still being written finishes on its worker; its result is dropped.
  error_ = kStopped;
  finish();
}

}  // namespace quorlane
