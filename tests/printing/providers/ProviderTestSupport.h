#pragma once
// Renders provider pages the way the print manager does: a white opaque page
// of the page size, the provider drawing into the printable rectangle.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/Globals.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/PdfContext.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXProfile.h"
#include "printing/providers/PageProvider.h"
#include "support/TempDir.h"
#include "support/TestDocuments.h"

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

// The words of a text, split at white space.
inline std::vector<std::string> wordsOf(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The text on pages 1 .. count that `draw` draws onto PDF pages of
// `pageSize`, as a reader extracts it: a line of text a printed line.
inline std::string textOnPages(int64_t count, gfx::Size pageSize,
                               const std::function<void(int64_t, gfx::GraphicsContext&)>& draw) {
  TempDir dir("pages");
  auto pdf = gfx::PdfContext::create(dir / "pages.pdf");
  if (!pdf) return {};
  for (int64_t page = 1; page <= count; ++page) {
    pdf->beginPage(pageSize);
    draw(page, *pdf);
  }
  EXPECT_TRUE(pdf->finish()) << pdf->error();
  return pdfText(dir / "pages.pdf");
}

// The text printed in one pass over every page of `provider`.
inline std::string printedText(PageProvider& provider, gfx::Size pageSize, gfx::Rect rect) {
  provider.start();
  auto text = textOnPages(provider.pageCountInRect(rect), pageSize, [&](int64_t page, gfx::GraphicsContext& context) {
    bool ready = false;
    provider.preparePage(page, [&] {
      gfx::ScopedGraphicsState state(context);
      provider.drawPreparedPageInRect(context, rect);
      ready = true;
    });
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return ready; }, std::chrono::seconds(10)));
  });
  provider.finish();
  return text;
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

// Has `threads` threads, each with a drawer of its own, draw every page of
// `expected` twice onto white pages of `pageSize`, each thread starting at
// another page, and checks every drawing against the page drawn alone.
inline void expectSameDrawingsOnThreads(const PageDrawer::Factory& drawers, const std::vector<gfx::Image>& expected,
                                        gfx::Size pageSize, gfx::Rect rect, int threads = 4) {
  ASSERT_TRUE(drawers);
  const int pages = int(expected.size());
  std::vector<std::vector<gfx::Image>> drawn(static_cast<size_t>(threads));
  std::vector<std::thread> running;
  for (int t = 0; t < threads; ++t) {
    running.emplace_back([&, t] {
      std::unique_ptr<PageDrawer> drawer = drawers();
      if (!drawer) return;
      for (int i = 0; i < 2 * pages; ++i) {
        auto context = gfx::BitmapContext::create(pageSize);
        context->fillRect({0, 0, pageSize.width, pageSize.height}, gfx::Color::white());
        drawer->drawPageInRect((t + i) % pages + 1, *context, rect);
        drawn[size_t(t)].push_back(context->image());
      }
    });
  }
  for (auto& thread : running) thread.join();
  for (int t = 0; t < threads; ++t) {
    ASSERT_EQ(drawn[size_t(t)].size(), size_t(2 * pages)) << "thread " << t << " got no drawer";
    for (int i = 0; i < 2 * pages; ++i) {
      EXPECT_TRUE(samePixels(drawn[size_t(t)][size_t(i)], expected[size_t((t + i) % pages)]))
          << "thread " << t << ", draw " << i;
    }
  }
}

}  // namespace quorlane::test
