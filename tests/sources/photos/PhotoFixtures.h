#pragma once
// Picture files for the photo-source tests: each PNG is as wide as asked, so
// a test can tell by its width which photo a page or thumbnail shows.

#include <filesystem>
#include <string>

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PngCodec.h"
#include "support/TempDir.h"

namespace quorlane::test {

inline gfx::Image plainImage(int width, int height) {
  auto context = gfx::BitmapContext::create({double(width), double(height)});
  context->fillRect({0, 0, double(width), double(height)}, {0.2, 0.4, 0.8});
  return context->image();
}

inline void writePng(const std::filesystem::path& path, int width, int height = 20) {
  auto bytes = gfx::PngCodec::encode(plainImage(width, height));
  writeFile(path, std::string(bytes.begin(), bytes.end()));
}

}  // namespace quorlane::test
