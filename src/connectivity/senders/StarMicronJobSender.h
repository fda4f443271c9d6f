#pragma once
// The sender of Star receipt and portable printers on the network: each
// page is dithered to black and white, built into the printer's command
// language by the Star kit and written to the port "TCP:address" with
// status checks. The port write runs on a worker thread with its time
// limits, so the main loop keeps running and a Cancel is seen at once. Base
// of the Bluetooth sender, which shares the page loop.
//
// A job keeps the printer it started with and ends exactly once: finished
// only when every page reached the printer, "Stopped" after a cancel.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Image.h"
#include "printing/manager/JobSender.h"
#include "printing/raster/DitheringImageConverter.h"

namespace quorlane {

class StarMicronJobSender : public JobSender, public std::enable_shared_from_this<StarMicronJobSender> {
 public:
  static constexpr int64_t kPortTimeoutMillis = 10000;

  void stop() override;

  float progress() const { return progress_; }
  int32_t pageNo() const { return pageNo_; }
  int32_t copyNo() const { return copyNo_; }
  int64_t pageCount() const { return pageCount_; }
  const std::optional<std::string>& error() const { return error_; }
  void setError(std::optional<std::string> text) { error_ = std::move(text); }

  // The bitmap width of a printer by the model word of its lower-case
  // title; 0 for a title without one.
  static int32_t bitmapWidthForTitle(const std::string& lowerCaseTitle);

 protected:
  void startPages(int64_t count) override;
  // Main thread: ends the job on a failure or a cancel, else asks for the
  // next page, or calls allPagesDone() after the last page of the last copy.
  virtual void postNextPage();
  virtual void allPagesDone() { finish(); }
  // Main thread: delivers one page image (null when it could not be made).
  virtual void postPage(const gfx::Image& image);
  // The port the pages go to.
  virtual std::string portName() const;
  // The bitmap width for the printer's title; none lets the emulation decide.
  virtual std::optional<int32_t> bitmapWidth() const;
  // Dithers, builds and writes one page on a worker thread, then moves on.
  void postPageToStarMicronPrinter(const gfx::Image& image);
  // Main thread: reports the job's end once.
  void finish();

  // The lower-case title of the job's printer.
  const std::string& currentPrinterTitle() const { return currentPrinterTitle_; }
  bool jobEnded() const { return finished_; }
  // The main-thread continuation of one step of this job; dropped once the
  // job has ended or another one started.
  std::function<void()> inThisJob(std::function<void()> step);

  DitheringImageConverter converter_;

 private:
  std::string currentPrinterTitle_;
  float progress_ = 0;
  int32_t pageNo_ = 0;
  int32_t copyNo_ = 1;
  int32_t copyCount_ = 1;
  int64_t pageCount_ = 0;
  std::optional<std::string> error_;
  uint64_t job_ = 0;
  bool finished_ = true;
};

}  // namespace quorlane
