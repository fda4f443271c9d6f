#pragma once
// The one print-job orchestrator: it renders the pages a job sender asks for
// and hears how each job ended. Senders call it on the main thread through
// globals().printManager.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/graphics/Image.h"

namespace quorlane {

class PrintManager {
 public:
  // The rendered page, or a null image when there is none.
  using ImageCompletion = std::function<void(gfx::Image image)>;

  virtual ~PrintManager() = default;

  // Renders page `page` of `pageCount` for copy `copy` of `copyCount` (all
  // 1-based) and hands the image to `completion`.
  virtual void jobSender_ImageAsyncForPage(int64_t page, int64_t pageCount, int64_t copy, int64_t copyCount,
                                           ImageCompletion completion);
  // Every page reached the printer.
  virtual void jobSender_Finished();
  // The job failed; `message` is shown to the user as it stands.
  virtual void jobSender_FailedWithError(const std::string& message);
  // Shows a sender's own status text in the status view's text label.
  virtual void setStatusText(const std::string& text);
};

}  // namespace quorlane
