#include "printing/manager/PrintManager.h"

namespace quorlane {

void PrintManager::jobSender_ImageAsyncForPage(int64_t, int64_t, int64_t, int64_t, ImageCompletion completion) {
  completion(gfx::Image());
}

void PrintManager::jobSender_Finished() {}

void PrintManager::jobSender_FailedWithError(const std::string&) {}

void PrintManager::setStatusText(const std::string&) {}

}  // namespace quorlane
