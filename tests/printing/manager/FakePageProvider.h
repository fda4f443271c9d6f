#pragma once
// A content of a fixed number of pages that records how it is driven; each
// page fills the printable rectangle black.

#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/GraphicsContext.h"
#include "printing/providers/PageProvider.h"

namespace quorlane::test {

class FakePageProvider : public PageProvider {
 public:
  int64_t pages = 3;
  int32_t margin = 0;
  int starts = 0;
  int finishes = 0;
  std::vector<int64_t> prepared;

  int32_t marginForPageSize(gfx::Size) override { return margin; }
  void start() override { ++starts; }
  int64_t pageCountInRect(gfx::Rect) override { return pages; }
  void preparePage(int64_t page, std::function<void()> completion) override {
    prepared.push_back(page);
    completion();
  }
  void drawPreparedPageInRect(gfx::GraphicsContext& context, gfx::Rect rect) override {
    context.fillRect(rect, gfx::Color::black());
  }
  void finish() override { ++finishes; }
  std::string icon() const override { return "print_source_icon"; }
  std::string contentType() const override { return "test"; }
  int32_t extraSection() const override { return 0; }
};

}  // namespace quorlane::test
