#pragma once
// The sender of Bluetooth printers. Able thermal printers get each page as
// 24-dot ESC/POS bit-image bands through the accessory session, written as
// hex text; every other Bluetooth printer is a Star printer reached through
// its port ("BT:name"), as the Star sender does it. A page counts as printed
// only once the session has taken all its bytes, so a printer that goes away
// fails the job rather than losing pages silently.

#include <functional>
#include <string>
#include <vector>

#include "connectivity/senders/StarMicronJobSender.h"
#include "platform/foundation/IdleWatch.h"

namespace quorlane {

class BluetoothJobSender : public StarMicronJobSender {
 public:
  static constexpr const char* kNotConnected = "Printer is not connected";
  // An Able printer that took nothing of the job for the idle limit
  // ("QUORLANE_HTTP_IDLE_SECONDS", 60 s unless set), as the network senders
  // end a printer that stops reading.
  static constexpr const char* kStoppedReading = "The printer stopped taking the job.";
  // Dots across the Able printers' paper.
  static constexpr int32_t kAbleWidth = 384;

  void stop() override;

  // Whether a title names an Able printer: "able" as a whole word, in any case.
  static bool isAbleTitle(const std::string& title);
  // The hex text of one page for an Able printer, without its leading
  // 1B2103; the image is scaled to 384 pixels wide.
  static std::string ablePageText(const gfx::Image& image);

 protected:
  void postPage(const gfx::Image& image) override;
  void allPagesDone() override;
  std::string portName() const override;
  std::optional<int32_t> bitmapWidth() const override { return kAbleWidth; }

 private:
  bool isAblePrinter() const { return isAbleTitle(currentPrinterTitle()); }
  void postPageToAblePrinter(const gfx::Image& image);
  // Once the session took every byte, `next`; else the job fails, also when
  // the printer takes nothing for the idle limit.
  void afterWritten(std::function<void()> next);
  void writingStalled();
  void closeConnection();

  IdleWatch writeWatch_;
};

}  // namespace quorlane
