#pragma once
// A label or mobile printer on the network, as the kit offers it: made for a
// printer name, given its address and print settings, asked whether it is
// ready and handed page images. Every exchange is a raw TCP connection to the
// printer (port 9100, or QUORLANE_BROTHER_PORT) that blocks the calling
// thread for at most its time limit.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/kits/brother/BrotherPrintSettings.h"

namespace quorlane::gfx {
class Image;
}
namespace quorlane::net {
class TcpSocket;
}

namespace quorlane::brother {

class BrotherPrinter {
 public:
  // How long a status request may take.
  static constexpr Clock::Duration kStatusWait = std::chrono::seconds(3);

  explicit BrotherPrinter(std::string printerName);
  ~BrotherPrinter();

  const std::string& printerName() const { return printerName_; }
  void setIPAddress(std::string address) { address_ = std::move(address); }
  void setPort(uint16_t port) { port_ = port; }
  void setPrintSettings(BrotherPrintSettings settings) { settings_ = std::move(settings); }
  const BrotherPrintSettings& printSettings() const { return settings_; }

  // Ready when the printer answers a status request within kStatusWait with
  // a whole status block that reports no error. lastError() says why not.
  bool isPrinterReady();
  // Prints the image `copies` times; none when the printer took the job and
  // reported no error afterwards, else what went wrong. The time limit in
  // seconds bounds the whole exchange: connecting, sending and the answer.
  std::optional<std::string> printImage(const gfx::Image& image, int copies, int timeoutSeconds);
  // Safe from any thread: ends a running exchange at once.
  void cancel();

  const std::string& lastError() const { return lastError_; }

 private:
  // Sends `bytes` and reads the status block the printer answers with.
  std::optional<std::string> exchange(const std::vector<uint8_t>& bytes, Clock::TimePoint deadline);
  std::optional<std::string> fail(std::string text);

  std::string printerName_;
  std::string address_;
  uint16_t port_;
  BrotherPrintSettings settings_;
  std::string lastError_;
  std::mutex mutex_;  // guards socket_ against cancel()
  std::shared_ptr<net::TcpSocket> socket_;
  bool cancelled_ = false;
};

}  // namespace quorlane::brother
