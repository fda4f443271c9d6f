#include "platform/kits/brother/BrotherPrinter.h"

#include <cstdlib>
#include <iterator>

#include "platform/foundation/Environment.h"
#include "platform/graphics/Image.h"
#include "platform/kits/brother/BrotherBitmap.h"
#include "platform/kits/brother/BrotherRasterWriter.h"
#include "platform/kits/brother/BrotherStatus.h"
#include "platform/net/TcpSocket.h"

namespace quorlane::brother {
namespace {

uint16_t defaultPort() { return env::port("QUORLANE_BROTHER_PORT", 9100); }

}  // namespace

BrotherPrinter::BrotherPrinter(std::string printerName) : printerName_(std::move(printerName)), port_(defaultPort()) {}

BrotherPrinter::~BrotherPrinter() = default;

std::optional<std::string> BrotherPrinter::fail(std::string text) {
  lastError_ = text;
  return text;
}

bool BrotherPrinter::isPrinterReady() {
  lastError_.clear();
  return !exchange(statusRequest(), Clock::current().now() + kStatusWait);
}

std::optional<std::string> BrotherPrinter::printImage(const gfx::Image& image, int copies, int timeoutSeconds) {
  lastError_.clear();
  const auto deadline = Clock::current().now() + std::chrono::seconds(std::max(timeoutSeconds, 1));
  auto model = findModel(printerName_);
  if (!model) return fail("The kit does not know the printer " + printerName_);
  auto media = findMedia(settings_.paperName);
  if (!media) return fail("The kit does not know the paper \"" + settings_.paperName + "\"");
  auto page = BrotherBitmap::render(image, *model, *media, settings_);
  if (auto* problem = std::get_if<std::string>(&page)) return fail(*problem);
  auto bytes = rasterJob(std::get<BrotherBitmap>(page), *model, *media, std::max(copies, 1));
  // The status asked for after the job tells whether the printer took it.
  bytes.insert(bytes.end(), std::begin(kStatusRequest), std::end(kStatusRequest));
  return exchange(bytes, deadline);
}

void BrotherPrinter::cancel() {
  std::lock_guard lock(mutex_);
  cancelled_ = true;
  if (socket_) socket_->cancel();
}

std::optional<std::string> BrotherPrinter::exchange(const std::vector<uint8_t>& bytes, Clock::TimePoint deadline) {
  auto address = net::resolveIPv4(address_, port_);
  if (!address) return fail("The printer address \"" + address_ + "\" is not valid");
  auto socket = std::make_shared<net::TcpSocket>();
  {
    std::lock_guard lock(mutex_);
    if (cancelled_) return fail("Printing cancelled");
    socket_ = socket;
  }
  auto remaining = [&] { return deadline - Clock::current().now(); };
  // Until the printer answers, a close resets the connection, also when
  // the program dies: the printer drops the cut job.
  socket->carryJob(remaining());
  std::optional<std::string> result;
  if (auto error = socket->connect(*address, remaining())) {
    result = fail("Could not connect to the printer: " + *error);
  } else if (auto sendError = socket->sendAll(bytes, remaining(), deadline)) {
    result = fail("The printer did not take the job: " + *sendError);
  } else {
    std::vector<uint8_t> reply;
    while (!result && reply.size() < BrotherStatus::kSize) {
      auto received = socket->receive(remaining(), BrotherStatus::kSize - reply.size());
      if (auto* part = std::get_if<std::vector<uint8_t>>(&received)) {
        reply.insert(reply.end(), part->begin(), part->end());
      } else if (std::holds_alternative<net::TcpSocket::Closed>(received)) {
        result = fail("The printer closed the connection");
      } else {
        result = fail(socket->cancelled() ? "Printing cancelled" : "The printer did not answer in time");
      }
    }
    if (!result) {
      auto status = BrotherStatus::parse(reply);
      if (!status) {
        result = fail("The printer answered with an unknown status");
      } else if (!status->ready()) {
        result = fail("The printer reports: " + status->problem());
      }
    }
    if (!result) socket->endInOrder();
  }
  std::lock_guard lock(mutex_);
  socket_.reset();
  return result;
}

}  // namespace quorlane::brother
