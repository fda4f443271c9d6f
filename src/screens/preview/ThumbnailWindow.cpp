#include "screens/preview/ThumbnailWindow.h"

#include <algorithm>
#include <cmath>

namespace quorlane {

std::optional<std::pair<int64_t, int64_t>> ThumbnailWindow::pagesBetween(double left, double right) const {
  if (pageCount_ < 1 || !(step_ > 0) || !(right >= left)) return std::nullopt;
  // Page p spans [x(p), x(p) + width]; it overlaps when x(p) <= right and x(p) + width >= left.
  double first = std::ceil((left - width_ - firstX_) / step_) + 1;
  double last = std::floor((right - firstX_) / step_) + 1;
  first = std::max(first, 1.0);
  last = std::min(last, double(pageCount_));
  if (first > last) return std::nullopt;
  return std::pair{int64_t(first), int64_t(last)};
}

std::optional<std::pair<int64_t, int64_t>> ThumbnailWindow::pagesToShow(double offset, double viewWidth) const {
  return pagesBetween(offset - viewWidth, offset + 2 * viewWidth);
}

bool ThumbnailWindow::isFar(int64_t page, double offset, double viewWidth) const {
  double x = xOfPage(page);
  return x + width_ < offset - 2 * viewWidth || x > offset + 3 * viewWidth;
}

}  // namespace quorlane
