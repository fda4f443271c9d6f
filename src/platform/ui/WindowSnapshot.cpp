/*
 * Renders a window offscreen into a bitmap and saves images as PNG files. render lays the tree out
 * first, paints through ViewRenderer, and then clears the window's dirty flag, since the image now
 * matches the tree.
 */
#include "platform/ui/WindowSnapshot.h"

#include <fstream>

#include "platform/foundation/Log.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/PngCodec.h"
#include "platform/ui/Painter.h"
#include "platform/ui/ViewRenderer.h"
#include "platform/ui/Window.h"

namespace quorlane::ui {

gfx::Image WindowSnapshot::render(Window& window, double scale) {
  window.layoutTree();
  Rect b = window.bounds();
  auto context = gfx::BitmapContext::create({b.width(), b.height()}, scale);
  // If the bitmap context cannot be made, an empty image is returned.
  if (!context) return {};
  Painter painter(*context);
  ViewRenderer::render(window, painter);
  window.clearDirty();
  return context->image();
}

bool WindowSnapshot::writePng(const gfx::Image& image, const std::filesystem::path& path) {
  std::vector<uint8_t> bytes = gfx::PngCodec::encode(image);
  if (bytes.empty()) {
    QLOG_ERROR("cannot encode the screen as PNG");
    return false;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // The stream state after the write covers both a file that could not be opened and a write that
  // failed.
  if (!out) {
    QLOG_ERROR("cannot write {}", path.string());
    return false;
  }
  return true;
}

}  // namespace quorlane::ui
