#pragma once

#include <cstdint>
#include <memory>

#include "printing/drivers/DriverConnection.h"
#include "printing/drivers/DriverPageSource.h"
#include "printing/drivers/GutenprintLibrary.h"

namespace quorlane {

class HXDriverLibrary;

// The adapter's end of one Gutenprint page: rows from the page source, output
// to the connection, library messages into the adapter's error. Once the
// adapter is stopped, rows abort the page and output is dropped.
class GutenprintPage : public GutenprintJobClient {
 public:
  GutenprintPage(HXDriverLibrary& adapter, std::shared_ptr<DriverPageSource> source,
                 std::shared_ptr<DriverConnection> connection);

  int imageWidth() override { return width_; }
  int imageHeight() override { return height_; }
  bool fillRow(uint8_t* data, size_t byteLimit, int row) override;
  void output(const char* bytes, size_t count) override;
  void libraryError(const std::string& message) override;

  // The library asked for a row in a layout the page source cannot fill.
  bool rowRejected() const { return rowRejected_; }

 private:
  HXDriverLibrary& adapter_;
  std::shared_ptr<DriverPageSource> source_;
  std::shared_ptr<DriverConnection> connection_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  bool rowRejected_ = false;
};

}  // namespace quorlane
