/*
 * Sends pages to Bluetooth printers: pages for Able printers become hex bit-image bands written
 * through the shared accessory session, and other printers go to the Star sender. Each written
 * page or job end waits in afterWritten until the session drains, while an idle watch fails the
 * job if nothing is taken. A failed or stalled write sets an error and moves on through
 * postNextPage.
 */
#include "connectivity/senders/BluetoothJobSender.h"

#include <cctype>
#include <cstdio>

#include "connectivity/bluetooth/EADSessionController.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/http/HttpRequest.h"
#include "platform/foundation/TextCase.h"
#include "platform/graphics/BitmapContext.h"
#include "printing/model/HXPrinter.h"

namespace quorlane {

namespace {
constexpr const char* kPageStart = "1B2103";
constexpr const char* kBandBlock = "1B2A200800";
constexpr const char* kJobEnd = "0A0A0A0A0A";
constexpr int32_t kBandRows = 24;

// The dot rule of the Able printers: darker pixels print, mid tones print
// on every second or third column.
bool ableDot(uint32_t pixel, int32_t x) {
  // Example: a gray pixel of 100 per channel sums to 300, so it prints only on odd columns; 150
  // per channel sums to 450 and prints on columns 0, 3, 6 and so on.
  const int32_t sum = int32_t((pixel >> 16) & 0xFF) + int32_t((pixel >> 8) & 0xFF) + int32_t(pixel & 0xFF);
  if (sum < 225) return true;
  if (sum < 450) return x % 2 == 1;
  if (sum < 600) return x % 3 == 0;
  return false;
}
}  // namespace

bool BluetoothJobSender::isAbleTitle(const std::string& title) {
  // Each four-letter window is compared without regard to case, and a match counts only with no
  // letter or digit on either side, so "Able 2" matches and "Cable" or "Tablet" do not.
  for (size_t at = 0; at + 4 <= title.size(); ++at) {
    if (lowercase(std::string_view(title).substr(at, 4)) != "able") continue;
    const bool startsWord = at == 0 || !std::isalnum(static_cast<unsigned char>(title[at - 1]));
    const bool endsWord = at + 4 == title.size() || !std::isalnum(static_cast<unsigned char>(title[at + 4]));
    if (startsWord && endsWord) return true;
  }
  return false;
}

std::string BluetoothJobSender::ablePageText(const gfx::Image& image) {
  const auto upright = image.upright();
  if (upright.isNull()) return {};
  // The height keeps the aspect ratio at 384 dots wide: an 800 by 1200 image gives 576 rows, which
  // is 24 bands.
  const int32_t height = int32_t(int64_t(upright.height()) * kAbleWidth / upright.width());
  if (height <= 0) return {};
  auto context = gfx::BitmapContext::create({double(kAbleWidth), double(height)});
  if (!context) return {};
  // The white fill sits under the image, so areas the image leaves uncovered read as white.
  context->fillRect({0, 0, double(kAbleWidth), double(height)}, gfx::Color::white());
  context->drawImage(upright, {0, 0, double(kAbleWidth), double(height)});
  const gfx::Image pixels = context->image();

  std::string text;
  char hex[3];
  // Rows past the last full 24-row band are not sent. Each band has 48 groups of 8 columns, each
  // led by the block header, and each column gives three bytes from top to bottom, with the top
  // row of each byte in its high bit.
  for (int32_t band = 0; band < height / kBandRows; ++band) {
    for (int32_t group = 0; group < kAbleWidth / 8; ++group) {
      text += kBandBlock;
      for (int32_t x = group * 8; x < group * 8 + 8; ++x) {
        for (int32_t part = 0; part < 3; ++part) {
          uint8_t byte = 0;
          for (int32_t bit = 0; bit < 8; ++bit) {
            if (ableDot(pixels.pixel(x, band * kBandRows + part * 8 + bit), x)) byte |= uint8_t(0x80 >> bit);
          }
          std::snprintf(hex, sizeof hex, "%02x", byte);
          text += hex;
        }
      }
    }
  }
  return text;
}

std::string BluetoothJobSender::portName() const { return printer() ? printer()->address().value_or("") : ""; }

void BluetoothJobSender::postPage(const gfx::Image& image) {
  if (image.isNull() || !isAblePrinter()) {
    StarMicronJobSender::postPage(image);
    return;
  }
  // Dithering is on only when the chosen quality is the localized dithering label.
  const bool dither = currentQuality() && *currentQuality() == localized("options.printer-dithering");
  postPageToAblePrinter(dither ? converter_.imageByConvertingToBlackAndWhite(image) : image);
}

void BluetoothJobSender::postPageToAblePrinter(const gfx::Image& image) {
  // Without an open session, the page fails at once and postNextPage still runs, so the job moves
  // on.
  if (!EADSessionController::sharedController()->sessionIsOpen()) {
    setError(kNotConnected);
    postNextPage();
    return;
  }
  EADSessionController::writeHex(kPageStart);
  EADSessionController::writeHex(ablePageText(image));
  afterWritten([this] { postNextPage(); });
}

void BluetoothJobSender::allPagesDone() {
  if (!isAblePrinter()) {
    finish();
    return;
  }
  EADSessionController::writeHex(kJobEnd);
  afterWritten([this] { finish(); });
}

void BluetoothJobSender::afterWritten(std::function<void()> next) {
  auto self = std::static_pointer_cast<BluetoothJobSender>(shared_from_this());
  // The step holds the sender until it runs or the wait ends.
  writeWatch_.start(
      defaultIdleLimit(), [] { return EADSessionController::sharedController()->lastWritten(); },
      inThisJob([this] { writingStalled(); }));
  EADSessionController::sharedController()->notifyWhenDrained(
      [step = inThisJob([self, next = std::move(next)] { next(); }), self](bool written) {
        // The drain callback stops the idle watch first; a drain that did not write everything
        // fails the job with the not-connected error.
        self->writeWatch_.stop();
        if (written) {
          step();
          return;
        }
        self->inThisJob([self] {
          self->setError(kNotConnected);
          self->postNextPage();
        })();
      });
}

void BluetoothJobSender::writingStalled() {
  auto controller = EADSessionController::sharedController();
  // The wait ends here, not as a lost connection.
  controller->notifyWhenDrained(nullptr);
  QLOG_WARN("the Bluetooth printer took nothing for the idle limit");
  // What it has not taken goes nowhere.
  closeConnection();
  setError(kStoppedReading);
  postNextPage();
}

void BluetoothJobSender::closeConnection() { EADSessionController::sharedController()->closeSession(); }

void BluetoothJobSender::stop() {
  if (jobEnded()) return;
  // Reported first, so the session's closing cannot end the job again.
  StarMicronJobSender::stop();
  if (isAblePrinter()) closeConnection();
}

}  // namespace quorlane
