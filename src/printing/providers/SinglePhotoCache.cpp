/*
 * Answers any index with the held image by handing the completion to the main thread.
 */
#include "printing/providers/SinglePhotoCache.h"

#include "platform/foundation/RunLoop.h"

namespace quorlane {

void SinglePhotoCache::resolveImage(int32_t, Completion completion) {
  dispatch::main([image = image_, completion = std::move(completion)] { completion(image); });
}

}  // namespace quorlane
