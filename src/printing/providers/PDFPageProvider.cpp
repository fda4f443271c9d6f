#include "printing/providers/PDFPageProvider.h"

#include <algorithm>
#include <system_error>

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/graphics/GraphicsContext.h"

namespace quorlane {
namespace {

bool isInside(const std::filesystem::path& file, const std::filesystem::path& folder) {
  std::error_code error;
  const std::filesystem::path base = std::filesystem::weakly_canonical(folder, error);
  if (error) return false;
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(file, error);
  if (error) return false;
  auto [end, _] = std::mismatch(base.begin(), base.end(), resolved.begin(), resolved.end());
  return end == base.end() && resolved != base;
}

}  // namespace

PDFPageProvider::PDFPageProvider(std::filesystem::path url) : url_(std::move(url)) {}

PDFPageProvider::~PDFPageProvider() {
  document_.reset();
  if (!deleteFileOnClose_ || url_.empty()) return;
  if (!isApplicationOwned(url_)) {
    QLOG_INFO("Keeping {}: not a copy of ours", url_.string());
    return;
  }
  std::error_code ignored;
  std::filesystem::remove(url_, ignored);
}

bool PDFPageProvider::isApplicationOwned(const std::filesystem::path& path) {
  return isInside(path, Paths::inbox()) || isInside(path, Paths::temp());
}

std::optional<std::string> PDFPageProvider::open() {
  if (!document_) {
    std::string error;
    document_ = gfx::PdfDocument::open(url_, &error);
    if (!document_) {
      QLOG_INFO("Failed reading PDF");
      pageCount_ = 0;
      return error.empty() ? std::string("Cannot open PDF") : error;
    }
    pageCount_ = uint64_t(document_->pageCount());
  }
  if (pageCount_ == 0) return std::string(kNoPagesError);
  return std::nullopt;
}

void PDFPageProvider::start() { open(); }

void PDFPageProvider::preparePage(int64_t page, std::function<void()> completion) {
  preparedPageNumber_ = page;
  completion();
}

void PDFPageProvider::drawPreparedPageInRect(gfx::GraphicsContext& context, gfx::Rect rect) {
  // Page 0, a page past the end and a document that did not open draw nothing.
  if (!document_ || preparedPageNumber_ < 1 || preparedPageNumber_ > document_->pageCount()) return;
  std::optional<gfx::PdfPage> page = document_->page(int(preparedPageNumber_ - 1));
  if (!page) return;
  const gfx::Size box = page->size();
  if (!(box.width > 0) || !(box.height > 0) || rect.isEmpty()) return;
  const double scale = std::min(rect.width() / box.width, rect.height() / box.height);
  gfx::ScopedGraphicsState state(context);
  context.translate(rect.x() + (rect.width() - box.width * scale) / 2,
                    rect.y() + (rect.height() - box.height * scale) / 2);
  context.scale(scale, scale);
  page->render(context);
}

}  // namespace quorlane
