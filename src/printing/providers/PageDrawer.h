#pragma once
// Draws the pages of a content away from the main thread, so that several
// pages of a job can be drawn at once on the worker pool. A drawer holds what
// it reads (its own copy of an open document) and is used by one thread at a
// time; every thread drawing at the same time has its own drawer.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Geometry.h"

namespace quorlane {

namespace gfx {
class GraphicsContext;
}

class PageDrawer {
 public:
  // Makes a drawer; callable from any thread. Null when the content can no
  // longer be read.
  using Factory = std::function<std::unique_ptr<PageDrawer>()>;

  virtual ~PageDrawer() = default;
  // Draws page `page` (1-based) into `context` inside the printable rectangle,
  // exactly as the content's own drawPreparedPageInRect() does.
  virtual void drawPageInRect(int64_t page, gfx::GraphicsContext& context, gfx::Rect rect) = 0;
  // Why the page last drawn is not what the user chose (its picture could
  // not be read), or none; as the content's preparedPageError().
  virtual std::optional<std::string> lastPageError() const { return std::nullopt; }
};

}  // namespace quorlane
