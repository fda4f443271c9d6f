#pragma once
// The two ends a driver adapter works between, held in memory: a page source
// serving a test page row by row or as an image, and a connection that keeps
// every byte, counts flushes and can fail them.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/kits/hp/KitTestSupport.h"
#include "printing/drivers/DriverConnection.h"
#include "printing/drivers/DriverPageSource.h"
#include "printing/drivers/HXDriverLibrary.h"
#include "printing/model/HXPrinter.h"

namespace quorlane::test {

// Lightness as the Wi-Fi sender computes it for monochrome rows.
inline uint8_t luma(const uint8_t* rgb) { return static_cast<uint8_t>((299 * rgb[0] + 587 * rgb[1] + 114 * rgb[2]) / 1000); }

class MemoryPageSource : public DriverPageSource {
 public:
  explicit MemoryPageSource(TestPage page, std::shared_ptr<gfx::Image> image = nullptr)
      : page_(std::move(page)), image_(std::move(image)) {}
  // Called after each row is served, and before the image is handed out.
  std::function<void(int32_t row)> onRow;
  std::function<void()> onImage;
  std::vector<int32_t> colorModes;  // asked for, one per row

  void getPageWidth(int32_t& width, int32_t& height) override {
    width = page_.width;
    height = page_.height;
  }
  void populatePageData(uint8_t* buffer, int32_t row, int32_t colorMode) override {
    colorModes.push_back(colorMode);
    for (int x = 0; x < page_.width; ++x) {
      const uint8_t* pixel = page_.at(x, row);
      if (colorMode == kColorModeMonochrome) {
        std::memset(buffer + 3 * x, luma(pixel), 3);
      } else {
        std::memcpy(buffer + 3 * x, pixel, 3);
      }
    }
    if (onRow) onRow(row);
  }
  std::shared_ptr<gfx::Image> getUIImage() override {
    if (onImage) onImage();
    return image_;
  }

 private:
  TestPage page_;
  std::shared_ptr<gfx::Image> image_;
};

class MemoryConnection : public DriverConnection {
 public:
  std::vector<uint8_t> bytes;
  std::vector<size_t> writes;   // the size of every write, in order
  int flushes = 0;
  int failFlush = 0;            // this flush (1-based) and every later one fails; 0 never
  bool reportsProgress = false; // offers the progress variant
  size_t progressChunk = 4096;  // bytes between progress reports
  std::function<void()> onWrite;

  void writeBuffered(std::span<const uint8_t> data) override {
    bytes.insert(bytes.end(), data.begin(), data.end());
    writes.push_back(data.size());
    if (onWrite) onWrite();
  }
  bool flush() override {
    ++flushes;
    return failFlush == 0 || flushes < failFlush;
  }
  bool respondsToWriteBufferedWithProgress() const override { return reportsProgress; }
  void writeBuffered(std::span<const uint8_t> data, std::weak_ptr<DriverWriteProgressDelegate> delegate) override {
    writeBuffered(data);
    auto target = delegate.lock();
    if (!target) return;
    for (size_t sent = std::min(progressChunk, data.size());; sent = std::min(sent + progressChunk, data.size())) {
      target->bytesSended(static_cast<int64_t>(sent), static_cast<int32_t>(data.size()));
      if (sent == data.size()) break;
    }
  }
};

// One page through an adapter as a sender runs it: the job's printer, source
// and connection set for the call and cleared after it.
inline bool printOnePage(HXDriverLibrary& adapter, const std::shared_ptr<const HXPrinter>& printer,
                         const std::shared_ptr<DriverPageSource>& source,
                         const std::shared_ptr<DriverConnection>& connection) {
  adapter.setPrinter(printer);
  adapter.setPageSource(source);
  adapter.setConnection(connection);
  const bool printed = adapter.print();
  adapter.setPageSource({});
  adapter.setConnection(nullptr);
  adapter.setPrinter(nullptr);
  return printed;
}

}  // namespace quorlane::test
