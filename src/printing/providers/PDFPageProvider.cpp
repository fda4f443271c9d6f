/*
 * Wraps a PDF file as printable content. adopt() keeps the opened document, whether opened here or
 * on a worker, with its page count, and turns failure into a problem string that problemText()
 * makes readable. Pages draw through PDFPageDrawer, on the main thread or through drawers that
 * each reopen the file. Destruction may remove the file, but only inside Inbox or Temp and only
 * while its device and inode match those seen at construction.
 */
#include "printing/providers/PDFPageProvider.h"

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <system_error>

#include "platform/foundation/Localization.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/GraphicsContext.h"
#include "printing/providers/PDFPageDrawer.h"

namespace quorlane {
namespace {

// Compares path components, not characters, after resolving links and dots. With Temp at /a/Temp,
// /a/Temp/x.pdf is inside, /a/Temporary/x.pdf is not, and /a/Temp itself is not. A path that
// cannot be resolved counts as outside.
bool isInside(const std::filesystem::path& file, const std::filesystem::path& folder) {
  std::error_code error;
  const std::filesystem::path base = std::filesystem::weakly_canonical(folder, error);
  if (error) return false;
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(file, error);
  if (error) return false;
  auto [end, _] = std::mismatch(base.begin(), base.end(), resolved.begin(), resolved.end());
  return end == base.end() && resolved != base;
}

// A file written later under the same name has another inode and compares unequal. There is no
// identity for an empty path or a failed stat.
std::optional<std::pair<dev_t, ino_t>> identityOf(const std::filesystem::path& file) {
  struct stat info {};
  if (file.empty() || ::stat(file.c_str(), &info) != 0) return std::nullopt;
  return std::pair{info.st_dev, info.st_ino};
}

}  // namespace

// The identity is taken now, so a file missing at construction is never deleted.
PDFPageProvider::PDFPageProvider(std::filesystem::path url) : url_(std::move(url)), identity_(identityOf(url_)) {}

PDFPageProvider::~PDFPageProvider() {
  // The document is let go of before its file can be removed.
  document_.reset();
  if (!deleteFileOnClose_ || url_.empty()) return;
  if (!isApplicationOwned(url_)) {
    QLOG_INFO("Keeping {}: not a copy of ours", url_.string());
    return;
  }
  // A later document may have been written under the same name (the
  // converters reuse theirs): only the file this provider was made for goes.
  if (!identity_ || identityOf(url_) != identity_) {
    QLOG_INFO("Keeping {}: another file by now", url_.string());
    return;
  }
  std::error_code ignored;
  std::filesystem::remove(url_, ignored);
}

bool PDFPageProvider::isApplicationOwned(const std::filesystem::path& path) {
  return isInside(path, Paths::inbox()) || isInside(path, Paths::temp());
}

std::optional<std::string> PDFPageProvider::open() {
  // When the document is already open, adopt() keeps it and recounts its pages, so the same answer
  // comes back.
  if (document_) return adopt(document_, {});
  std::string error;
  auto document = gfx::PdfDocument::open(url_, &error);
  return adopt(std::move(document), error);
}

std::optional<std::string> PDFPageProvider::adopt(std::shared_ptr<gfx::PdfDocument> document,
                                                  const std::string& error) {
  document_ = std::move(document);
  if (!document_) {
    QLOG_INFO("Failed reading PDF");
    pageCount_ = 0;
    // A reader that gave no reason gets a generic one, which problemText() shows as the not-a-PDF
    // sentence.
    return error.empty() ? std::string("Cannot open PDF") : error;
  }
  pageCount_ = uint64_t(document_->pageCount());
  if (pageCount_ == 0) return std::string(kNoPagesError);
  return std::nullopt;
}

void PDFPageProvider::openInBackground(std::shared_ptr<PDFPageProvider> provider, OpenCompletion done) {
  // An open document is answered at once on the caller's thread, with no worker.
  if (provider->document_) {
    done(provider->open());
    return;
  }
  // The path is copied out before the provider is moved into the task.
  const std::filesystem::path url = provider->url_;
  dispatch::global([provider = std::move(provider), url, done = std::move(done)]() mutable {
    std::string error;
    auto document = gfx::PdfDocument::open(url, &error);
    // The provider, its document and the completion are let go of on the main thread.
    dispatch::main([provider = std::move(provider), document = std::move(document), error,
                    done = std::move(done)]() mutable { done(provider->adopt(std::move(document), error)); });
  });
}

std::string PDFPageProvider::problemText(const std::string& problem) {
  // Any other problem, including a reader's own message, reads as not a PDF.
  return localized(problem == gfx::PdfDocument::kPasswordError ? "document.password"
                   : problem == kNoPagesError                   ? "document.no-pages"
                                                                : "document.not-pdf");
}

// The answer is dropped here; a failed open leaves a page count of 0.
void PDFPageProvider::start() { open(); }

void PDFPageProvider::preparePage(int64_t page, std::function<void()> completion) {
  // Only the number is kept and completion runs at once; the drawer checks the range.
  preparedPageNumber_ = page;
  completion();
}

void PDFPageProvider::drawPreparedPageInRect(gfx::GraphicsContext& context, gfx::Rect rect) {
  // A document that did not open draws nothing.
  if (document_) PDFPageDrawer::draw(*document_, preparedPageNumber_, context, rect);
}

PageDrawer::Factory PDFPageProvider::threadDrawers() const {
  // With an empty factory, the job's pages draw on the main thread.
  if (!document_ || pageCount_ == 0) return {};
  // Poppler draws one page of a document at a time: every drawer reads its
  // own copy of the file.
  return [url = url_]() -> std::unique_ptr<PageDrawer> {
    std::string error;
    std::shared_ptr<gfx::PdfDocument> document = gfx::PdfDocument::open(url, &error);
    if (!document) {
      QLOG_ERROR("cannot open {} again to draw its pages: {}", url.string(), error);
      return nullptr;
    }
    return std::make_unique<PDFPageDrawer>(std::move(document));
  };
}

}  // namespace quorlane
