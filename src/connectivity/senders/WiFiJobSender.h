#pragma once
// The sender of Wi-Fi printers reached by a raw TCP print stream, and the
// base of the LPD, IPP and other network senders. It runs the job's pages
// inside its copies, converts each page on a thread of its own with the
// driver library the printer's driver names, and is the page source that
// library pulls pixel rows from.
//
// A job works on the snapshot of the selected printer it was started with,
// and ends exactly once: "finished" only when every page reached the printer,
// otherwise with the first failure text ("Stopped" after a cancel, or that
// the printer may still print a page it took whole and had not answered).

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/graphics/Image.h"
#include "printing/drivers/DriverPageSource.h"
#include "printing/manager/JobSender.h"

namespace quorlane {

class HXDriverLibrary;
class ImagePixels;
class SocketConnection;

class WiFiJobSender : public JobSender, public DriverPageSource, public std::enable_shared_from_this<WiFiJobSender> {
 public:
  WiFiJobSender();
  ~WiFiJobSender() override;

  void stop() override;

  // The page source of the driver libraries, on the page thread.
  void getPageWidth(int32_t& width, int32_t& height) override;
  void populatePageData(uint8_t* buffer, int32_t row, int32_t colorMode) override;
  std::shared_ptr<gfx::Image> getUIImage() override;

  std::shared_ptr<SocketConnection> connection() const;
  void setConnection(std::shared_ptr<SocketConnection> connection);
  int64_t pageCount() const { return pageCount_; }
  void setPageCount(int64_t count) { pageCount_ = count; }
  float progress() const { return progress_; }
  void setProgress(float value) { progress_ = value; }
  std::optional<std::string> error() const;
  // Stores the text; a set text ends the job at the next page step. Logged.
  void setError(std::optional<std::string> text);

 protected:
  void startPages(int64_t count) override;
  // Names the sender in log lines.
  virtual const char* className() const { return "WiFiJobSender"; }
  // Main thread: opens what the whole job writes to, then calls `opened`.
  // The raw stream connects to the printer's address.
  virtual void openConnection(std::function<void()> opened);
  // Main thread: ends the job on a failure or a cancel, else moves to the
  // next page, or calls allPagesDone() after the last page of the last copy.
  virtual void postNextPage();
  // Main thread: every page has been converted. The raw stream ends the job
  // once the printer has taken every byte and hung up.
  virtual void allPagesDone();
  // Page thread: delivers one page.
  virtual void performBackgroundPost(const gfx::Image& image);
  // Main thread, from stop(): ends whatever waits on the printer, and drops
  // what the printer has not taken yet.
  virtual void interruptTransfer();
  // Page thread: converts one page through the driver library into `into`;
  // none on success, else the failure text.
  std::optional<std::string> sendRawData(const gfx::Image& image, const std::shared_ptr<SocketConnection>& into);
  // Main thread: ends the connection and reports the job's end, once.
  void finish();
  // Ends the job's connection and forgets it: closed after a job that got
  // through, reset after one that failed, so the printer gets no more than
  // it has read. Any thread.
  void endConnection(bool failed);
  // Page thread: the printer has taken the current page whole and its
  // answer is awaited (`on`), or came. A Cancel meanwhile withdraws nothing.
  void setPageAtPrinter(bool on) { pageAtPrinter_ = on; }

  std::string printerAddress() const;
  // Copies of the job, at least one.
  int32_t copyCount() const { return copyCount_; }
  bool stopRequested() const { return stopped_.load(); }
  bool jobEnded() const { return finished_; }
  int32_t pageNo() const { return pageNo_; }
  int32_t copyNo() const { return copyNo_; }

 private:
  void requestPage();
  void postPage_Thread(gfx::Image image, uint64_t job);
  void postProgress(float fraction);
  // What a job the user stopped ends with.
  std::string stoppedText() const;

  int32_t copyCount_ = 1;
  int64_t pageCount_ = 0;
  int32_t pageNo_ = 0;
  int32_t copyNo_ = 1;
  uint64_t job_ = 0;        // counts jobs, so late completions of an old one are dropped
  bool finished_ = true;    // main thread
  std::atomic<bool> stopped_{false};
  std::atomic<bool> pageAtPrinter_{false};
  float progress_ = 0;      // page thread while a page converts

  // The page being converted; touched only by the page thread.
  std::unique_ptr<ImagePixels> pixels_;

  mutable std::mutex mutex_;  // guards the fields below
  std::shared_ptr<SocketConnection> connection_;
  std::optional<std::string> error_;
  std::shared_ptr<HXDriverLibrary> driverLibrary_;  // while a page converts
};

}  // namespace quorlane
