#pragma once
// Renders provider pages the way the print manager does: a white opaque page
// of the page size, the provider drawing into the printable rectangle.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "core/Globals.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/BitmapContext.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXProfile.h"
#include "printing/providers/PageProvider.h"

namespace quorlane::test {

// A selected printer of `dpi` with a fresh profile, for the lifetime of the object.
struct SelectedPrinter {
  ScopedGlobals globals;
  std::shared_ptr<HXPrinter> printer = std::make_shared<HXPrinter>();
  std::shared_ptr<HXProfile> profile = std::make_shared<HXProfile>();
  explicit SelectedPrinter(int32_t dpi) {
    printer->setDpi(dpi);
    printer->setProfile(profile);
    globals.get().currentPrinter = printer;
  }
};

// The page image of `page`, waiting for a completion that comes later.
inline gfx::Image renderPage(PageProvider& provider, int64_t page, gfx::Size pageSize, gfx::Rect rect) {
  auto context = gfx::BitmapContext::create(pageSize);
  context->fillRect({0, 0, pageSize.width, pageSize.height}, gfx::Color::white());
  bool ready = false;
  provider.preparePage(page, [&] {
    gfx::ScopedGraphicsState state(*context);
    provider.drawPreparedPageInRect(*context, rect);
    ready = true;
  });
  EXPECT_TRUE(RunLoop::main().runUntil([&] { return ready; }, std::chrono::seconds(10)));
  return context->image();
}

// One pass: start, count, every page, finish.
inline std::vector<gfx::Image> renderAll(PageProvider& provider, gfx::Size pageSize, gfx::Rect rect) {
  provider.start();
  std::vector<gfx::Image> pages;
  const int64_t count = provider.pageCountInRect(rect);
  for (int64_t page = 1; page <= count; ++page) pages.push_back(renderPage(provider, page, pageSize, rect));
  provider.finish();
  return pages;
}

// The box around every pixel that is not white; empty when there is none.
inline gfx::Rect inkBounds(const gfx::Image& image) {
  int left = image.width(), top = image.height(), right = -1, bottom = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != 0xFFFFFFFF) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  if (right < 0) return {};
  return {double(left), double(top), double(right - left + 1), double(bottom - top + 1)};
}

inline bool samePixels(const gfx::Image& a, const gfx::Image& b) {
  if (a.width() != b.width() || a.height() != b.height()) return false;
  for (int y = 0; y < a.height(); ++y)
    if (std::memcmp(a.data() + size_t(y) * a.stride(), b.data() + size_t(y) * b.stride(), size_t(a.width()) * 4))
      return false;
  return true;
}

}  // namespace quorlane::test
