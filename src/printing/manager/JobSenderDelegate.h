#pragma once
// What a job sender calls back while its job runs: the page images it asks
// for, the job's one end, and texts of its own for the status. The print
// manager implements it and hands itself to the sender when a job starts.
// Main thread.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/graphics/Image.h"

namespace quorlane {

class JobSenderDelegate {
 public:
  // The rendered page, or a null image when there is none.
  using ImageCompletion = std::function<void(gfx::Image image)>;

  virtual ~JobSenderDelegate() = default;

  // Renders page `page` of `pageCount` in copy `copy` of `copyCount` and
  // hands it to `completion`.
  virtual void jobSender_ImageAsyncForPage(int64_t page, int64_t pageCount, int64_t copy, int64_t copyCount,
                                           ImageCompletion completion) = 0;
  // Every page reached the printer.
  virtual void jobSender_Finished() = 0;
  // The job failed with `message` ("Stopped" after a cancel).
  virtual void jobSender_FailedWithError(const std::string& message) = 0;
  // Shows a sender's own text in the job's status.
  virtual void setStatusText(const std::string& text) = 0;
};

}  // namespace quorlane
