#pragma once
// The printer test page: the bundle image "test-page.png" on one page,
// centred by its margin and scaled to the printable width.

#include "platform/graphics/Image.h"
#include "printing/providers/PageProvider.h"

namespace quorlane {

class TestPageProvider : public PageProvider {
 public:
  TestPageProvider() { setContentSubType("test_page"); }

  // The space that centres the image on the shorter leftover side of the page.
  int32_t marginForPageSize(gfx::Size pageSize) override;
  void start() override {}
  int64_t pageCountInRect(gfx::Rect) override { return 1; }
  void preparePage(int64_t page, std::function<void()> completion) override {
    preparedPage_ = page;
    completion();
  }
  void drawPreparedPageInRect(gfx::GraphicsContext& context, gfx::Rect rect) override;
  void finish() override {}

  std::string icon() const override { return "print_source_icon"; }
  std::string contentType() const override { return "test-page"; }
  int32_t extraSection() const override { return kNoSection; }

  // Read from the bundle each time; a null image when it is missing or unreadable.
  static gfx::Image pageImage();

 private:
  int64_t preparedPage_ = 0;
};

}  // namespace quorlane
