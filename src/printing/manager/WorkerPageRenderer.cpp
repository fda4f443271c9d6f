/*
 * Draws job pages on the worker pool, each with a drawer borrowed from a shared pool that take()
 * fills from the factory when it is empty and giveBack() refills afterwards. render() captures
 * that pool by shared pointer, so a worker that finishes after the renderer is gone still has it.
 * Each worker paints the raster white, draws the page and hands the raster back on the main
 * thread.
 */
#include "printing/manager/WorkerPageRenderer.h"

#include <utility>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/GraphicsContext.h"

namespace quorlane {

WorkerPageRenderer::WorkerPageRenderer(PageDrawer::Factory factory) : drawers_(std::make_shared<Drawers>()) {
  drawers_->factory = std::move(factory);
}

std::unique_ptr<PageDrawer> WorkerPageRenderer::Drawers::take() {
  {
    std::lock_guard lock(mutex);
    if (!idle.empty()) {
      std::unique_ptr<PageDrawer> drawer = std::move(idle.back());
      idle.pop_back();
      return drawer;
    }
  }
  // Opening a document takes a while: outside the lock, so workers open
  // theirs side by side.
  return factory();
}

void WorkerPageRenderer::Drawers::giveBack(std::unique_ptr<PageDrawer> drawer) {
  std::lock_guard lock(mutex);
  idle.push_back(std::move(drawer));
}

void WorkerPageRenderer::paintPage(gfx::GraphicsContext& context, gfx::Size size,
                                   const std::function<void(gfx::GraphicsContext&)>& draw) {
  context.fillRect({0, 0, size.width, size.height}, gfx::Color::white());
  gfx::ScopedGraphicsState state(context);
  draw(context);
}

void WorkerPageRenderer::render(int64_t page, gfx::Image raster, gfx::Rect rect, Completion completion) {
  dispatch::global([drawers = drawers_, page, raster = std::move(raster), rect,
                    completion = std::move(completion)]() mutable {
    // A null raster takes no drawer, and a drawer the factory failed to make leaves no context;
    // either way the page comes back as a null image.
    std::unique_ptr<PageDrawer> drawer = raster ? drawers->take() : nullptr;
    auto context = drawer ? gfx::BitmapContext::forImage(raster) : nullptr;
    std::optional<std::string> error;
    if (context) {
      paintPage(*context, {double(raster.width()), double(raster.height())},
                [&](gfx::GraphicsContext& into) { drawer->drawPageInRect(page, into, rect); });
      // Released before the raster is handed on, so no context still draws into it.
      context.reset();
      error = drawer->lastPageError();
      // A page the drawer could not draw comes back null, with its error.
      if (error) raster = gfx::Image();
      drawers->giveBack(std::move(drawer));
    } else {
      QLOG_ERROR("cannot draw page {} on a worker", page);
      raster = gfx::Image();
    }
    // The completion goes back whole: what it holds is let go of on the main
    // thread.
    dispatch::main([completion = std::move(completion), raster = std::move(raster), error]() mutable {
      completion(std::move(raster), error);
    });
  });
}

}  // namespace quorlane
