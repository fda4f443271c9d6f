#pragma once
// Pages rendered the way the print manager renders them, for the benchmarks
// that set our rendering beside other renderers.

#include <cstdint>
#include <memory>

#include "app/Globals.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/BitmapContext.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXProfile.h"
#include "printing/providers/PageProvider.h"

namespace quorlane::bench {

// A selected printer of `dpi` with the default profile, in globals of its own:
// what a provider reads when it lays out a page.
struct SelectedPrinter {
  ScopedGlobals globals;
  explicit SelectedPrinter(int dpi) {
    auto printer = std::make_shared<HXPrinter>();
    printer->setDpi(dpi);
    printer->setProfile(std::make_shared<HXProfile>());
    globals.get().currentPrinter = printer;
  }
};

// Renders one page of a provider onto white paper of `size` pixels.
inline gfx::Image renderPage(PageProvider& provider, int64_t page, gfx::Size size, gfx::Rect rect) {
  auto context = gfx::BitmapContext::create(size);
  context->fillRect({0, 0, size.width, size.height}, gfx::Color::white());
  bool done = false;
  provider.preparePage(page, [&] {
    provider.drawPreparedPageInRect(*context, rect);
    done = true;
  });
  RunLoop::main().runUntil([&] { return done; });
  return context->image();
}

}  // namespace quorlane::bench
