#pragma once
// Draws job pages on the worker pool with drawers of the content, several
// pages at once. Each drawer is used by one worker at a time; idle drawers
// are kept for the next page, so a document is opened at most once per page
// drawn at the same time. The finished page comes back on the main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "printing/providers/PageDrawer.h"

namespace quorlane {

class WorkerPageRenderer {
 public:
  // The drawn raster, or a null image when the content could not be drawn;
  // with why, when the drawer said (a picture that could not be read).
  using Completion = std::function<void(gfx::Image image, std::optional<std::string> error)>;

  explicit WorkerPageRenderer(PageDrawer::Factory factory);

  // Paints `raster` white and draws page `page` into `rect` of it on a worker;
  // `completion` gets the raster on the main thread. Main thread only.
  void render(int64_t page, gfx::Image raster, gfx::Rect rect, Completion completion);

  // Paints `context` of `size` white, then has `draw` fill the page: how
  // every page of a job starts, on whichever thread draws it.
  static void paintPage(gfx::GraphicsContext& context, gfx::Size size,
                        const std::function<void(gfx::GraphicsContext&)>& draw);

 private:
  // Shared with the workers, which may finish after the renderer is gone.
  struct Drawers {
    PageDrawer::Factory factory;
    std::mutex mutex;
    std::vector<std::unique_ptr<PageDrawer>> idle;

    std::unique_ptr<PageDrawer> take();
    void giveBack(std::unique_ptr<PageDrawer> drawer);
  };

  std::shared_ptr<Drawers> drawers_;
};

}  // namespace quorlane
