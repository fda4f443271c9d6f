#pragma once
// Paints a window into a bitmap at a pixel scale, and writes it as PNG.

#include <filesystem>

#include "platform/graphics/Image.h"

namespace quorlane::ui {

class Window;

class WindowSnapshot {
 public:
  // Lays the tree out and paints it; a null image when the window is empty.
  static gfx::Image render(Window& window, double scale);
  static bool writePng(const gfx::Image& image, const std::filesystem::path& path);
};

}  // namespace quorlane::ui
