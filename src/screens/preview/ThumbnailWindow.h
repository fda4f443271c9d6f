#pragma once
// Which pages of the preview's thumbnail strip have views. Pages sit side by
// side, `step` points apart from `firstX`; the strip makes the thumbnails on
// screen and a screen's width either side, and drops those more than two
// screens away, so a long document costs a few views, never one per page.

#include <cstdint>
#include <optional>
#include <utility>

namespace quorlane {

class ThumbnailWindow {
 public:
  ThumbnailWindow(double firstX, double step, double width, int64_t pageCount)
      : firstX_(firstX), step_(step), width_(width), pageCount_(pageCount) {}

  // Left edge of page `page` (1-based) in the strip's content.
  double xOfPage(int64_t page) const { return firstX_ + double(page - 1) * step_; }
  // The pages that need a thumbnail when the strip shows `viewWidth` points
  // from `offset`; none when the document has no page.
  std::optional<std::pair<int64_t, int64_t>> pagesToShow(double offset, double viewWidth) const;
  // Whether a thumbnail of `page` is far enough off screen to drop.
  bool isFar(int64_t page, double offset, double viewWidth) const;

 private:
  // Pages whose thumbnails overlap [left, right].
  std::optional<std::pair<int64_t, int64_t>> pagesBetween(double left, double right) const;

  double firstX_;
  double step_;
  double width_;  // of one thumbnail
  int64_t pageCount_;
};

}  // namespace quorlane
