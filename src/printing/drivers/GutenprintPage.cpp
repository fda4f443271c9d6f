#include "printing/drivers/GutenprintPage.h"

#include <span>

#include "platform/foundation/Log.h"
#include "printing/drivers/HXDriverLibrary.h"

namespace quorlane {

GutenprintPage::GutenprintPage(HXDriverLibrary& adapter, std::shared_ptr<DriverPageSource> source,
                               std::shared_ptr<DriverConnection> connection)
    : adapter_(adapter), source_(std::move(source)), connection_(std::move(connection)) {
  if (source_) source_->getPageWidth(width_, height_);
}

bool GutenprintPage::fillRow(uint8_t* data, size_t byteLimit, int row) {
  if (adapter_.stopped() || !source_) return false;
  // The library sizes its row by the image type it was given: one grey byte
  // per pixel, or three for RGB. Anything else would not hold what the page
  // source writes.
  const size_t width = width_ > 0 ? static_cast<size_t>(width_) : 0;
  int32_t mode;
  if (byteLimit == width) {
    mode = DriverPageSource::kColorModeGrey;
  } else if (byteLimit >= width * DriverPageSource::bytesPerPixel(DriverPageSource::kColorModeRGB)) {
    mode = DriverPageSource::kColorModeRGB;
  } else {
    QLOG_WARN("Gutenprint asked for a row of {} bytes at a width of {} pixels", byteLimit, width);
    rowRejected_ = true;
    return false;
  }
  source_->populatePageData(data, row, mode);
  return true;
}

void GutenprintPage::output(const char* bytes, size_t count) {
  if (adapter_.stopped() || !connection_) return;
  connection_->writeBuffered(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes), count));
}

void GutenprintPage::libraryError(const std::string& message) { adapter_.setError(message); }

}  // namespace quorlane
