#include "connectivity/senders/WiFiJobSender.h"

#include "connectivity/network/SocketConnection.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TcpJobEnd.h"
#include "platform/foundation/WorkerPool.h"
#include "printing/drivers/HXDriverLibrary.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXProfile.h"
#include "printing/raster/ImagePixels.h"

namespace quorlane {

namespace {

constexpr const char* kStopped = "Stopped";
constexpr const char* kNoImage = "No image";
constexpr const char* kPrinterError = "Printer error";
constexpr const char* kConnectionError = "Connection error";

}  // namespace

WiFiJobSender::WiFiJobSender() = default;
WiFiJobSender::~WiFiJobSender() = default;

std::shared_ptr<SocketConnection> WiFiJobSender::connection() const {
  std::lock_guard lock(mutex_);
  return connection_;
}

void WiFiJobSender::setConnection(std::shared_ptr<SocketConnection> connection) {
  std::lock_guard lock(mutex_);
  connection_ = std::move(connection);
}

std::optional<std::string> WiFiJobSender::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

void WiFiJobSender::setError(std::optional<std::string> text) {
  if (text) QLOG_ERROR("{} error has been set: {}", className(), *text);
  std::lock_guard lock(mutex_);
  error_ = std::move(text);
}

std::string WiFiJobSender::printerAddress() const { return printer() ? printer()->address().value_or("") : ""; }

void WiFiJobSender::startPages(int64_t count) {
  ++job_;
  finished_ = false;
  stopped_ = false;
  pageAtPrinter_ = false;
  setError(std::nullopt);
  pageCount_ = count;
  pageNo_ = 0;
  copyNo_ = 1;
  copyCount_ = copiesOfPrinter();
  if (!printer()) setError(kPrinterError);
  openConnection([self = shared_from_this(), job = job_] {
    if (self->job_ == job && !self->finished_) self->postNextPage();
  });
}

void WiFiJobSender::openConnection(std::function<void()> opened) {
  auto connection = std::make_shared<SocketConnection>();
  setConnection(connection);
  if (error()) {
    dispatch::main(std::move(opened));
    return;
  }
  connection->connectToAddress(printerAddress(), [this, connection, opened = std::move(opened)] {
    // A printer that cannot be reached is not sent a page.
    if (connection->failure() && !stopRequested()) setError(kConnectionError);
    opened();
  });
}

void WiFiJobSender::postNextPage() {
  if (finished_) return;
  if (stopRequested()) setError(stoppedText());
  if (error()) {
    finish();
    return;
  }
  if (!advancePage(pageNo_, copyNo_, pageCount_, copyCount_)) {
    allPagesDone();
    return;
  }
  requestPage();
}

void WiFiJobSender::allPagesDone() {
  auto connection = this->connection();
  if (!connection) {
    finish();
    return;
  }
  // A printer that drops the job says so only by resetting the connection,
  // which no write reports when its buffers took every byte: the job is
  // done when the printer has taken the last byte and hung up.
  WorkerPool::shared().startThread([self = shared_from_this(), connection, job = job_] {
    const bool delivered = connection->finishSending();
    dispatch::main([self, connection, delivered, job] {
      if (self->job_ != job || self->finished_) return;
      if (self->stopRequested()) {
        self->setError(self->stoppedText());
      } else if (!delivered) {
        QLOG_ERROR("connection failure: {}", connection->failure().value_or("closed"));
        self->setError(connection->failureTitle());
      }
      self->finish();
    });
  });
}

void WiFiJobSender::requestPage() {
  progress_ = 0;
  auto receiver = delegate();
  if (!receiver) {
    setError(kNoImage);
    finish();
    return;
  }
  receiver->jobSender_ImageAsyncForPage(
      pageNo_, pageCount_, copyNo_, copyCount_, [self = shared_from_this(), job = job_](gfx::Image image) {
        // One thread per page; it keeps the sender alive until it is done.
        WorkerPool::shared().startThread(
            [self, image = std::move(image), job]() mutable { self->postPage_Thread(std::move(image), job); });
      });
}

void WiFiJobSender::postPage_Thread(gfx::Image image, uint64_t job) {
  if (image.isNull()) {
    setError(kNoImage);
  } else if (!stopRequested()) {
    performBackgroundPost(image);
  }
  // Let go of the page before asking for the next one, so its raster can be
  // drawn into again.
  image = gfx::Image();
  dispatch::main([self = shared_from_this(), job] {
    // A page of a job that has already ended asks for nothing more.
    if (self->job_ == job) self->postNextPage();
  });
}

void WiFiJobSender::performBackgroundPost(const gfx::Image& image) { setError(sendRawData(image, connection())); }

std::optional<std::string> WiFiJobSender::sendRawData(const gfx::Image& image,
                                                      const std::shared_ptr<SocketConnection>& into) {
  auto profile = printer()->profile();
  auto pixels = ImagePixels::create(image, profile && profile->landscape());
  if (!pixels) return kNoImage;
  auto library = HXDriverLibrary::getLibrary(HXPrinter::driverLibrary(printer()->selectedDriver()));
  if (!library) return kPrinterError;
  pixels_ = std::move(pixels);
  {
    std::lock_guard lock(mutex_);
    driverLibrary_ = library;
  }
  library->setPrinter(printer());
  library->setPageSource(weak_from_this());
  library->setConnection(into);
  std::optional<std::string> result;
  if (!library->print()) {
    result = library->error().value_or(kPrinterError);
  } else if (into && into->failure()) {
    // The library finished, but the bytes did not all reach the printer.
    QLOG_ERROR("connection failure: {}", *into->failure());
    result = into->failureTitle();
  }
  library->setPageSource({});
  library->setConnection(nullptr);
  library->setPrinter(nullptr);
  {
    std::lock_guard lock(mutex_);
    driverLibrary_.reset();
  }
  pixels_.reset();
  return result;
}

void WiFiJobSender::finish() {
  if (finished_) return;
  finished_ = true;
  auto text = error();
  if (text) QLOG_ERROR("error: {}", *text);
  // By the time the user reads how the job ended, the printer gets no more.
  endConnection(text.has_value());
  reportEnd(text);
}

void WiFiJobSender::endConnection(bool failed) {
  auto connection = this->connection();
  setConnection(nullptr);
  if (!connection) return;
  // A printer that stopped reading still has much of the job queued in the
  // socket, and a normal close delivers all of it once the printer reads on:
  // it would print a job the user was told failed. A failed job's connection
  // is reset, as a stopped one's is.
  if (failed) {
    connection->abort();
  } else {
    connection->endInOrder();
  }
}

std::string WiFiJobSender::stoppedText() const {
  // The printer that has a page whole prints it whatever becomes of the
  // connection, unless it drops it.
  return pageAtPrinter_ ? localized(kUnconfirmedJob) : std::string(kStopped);
}

void WiFiJobSender::stop() {
  stopped_ = true;
  std::shared_ptr<HXDriverLibrary> library;
  {
    std::lock_guard lock(mutex_);
    library = driverLibrary_;
  }
  if (library) library->stop();
  interruptTransfer();
}

void WiFiJobSender::interruptTransfer() {
  // The socket may hold much of a page the printer has not read yet: none
  // of it may reach the printer once the user stopped the job.
  if (auto connection = this->connection()) connection->abort();
}

void WiFiJobSender::getPageWidth(int32_t& width, int32_t& height) {
  auto size = pixels_ ? pixels_->size() : gfx::Size{};
  width = static_cast<int32_t>(size.width);
  height = static_cast<int32_t>(size.height);
}

void WiFiJobSender::postProgress(float fraction) {
  NotificationCenter::defaultCenter().post("SETPRINTPROGRESS", this, {{"progress", static_cast<double>(fraction)}});
}

void WiFiJobSender::populatePageData(uint8_t* buffer, int32_t row, int32_t colorMode) {
  if (!pixels_) return;
  auto size = pixels_->size();
  auto height = static_cast<int32_t>(size.height);
  if (height > 0) {
    float fraction = static_cast<float>(row) / static_cast<float>(height);
    if (progress_ + 0.05f < fraction) {
      progress_ = fraction;
      postProgress(fraction);
    }
  }
  pixels_->convertRow(row, colorMode, buffer);
}

std::shared_ptr<gfx::Image> WiFiJobSender::getUIImage() {
  return pixels_ ? std::make_shared<gfx::Image>(pixels_->image()) : nullptr;
}

}  // namespace quorlane
