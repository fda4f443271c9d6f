/*
 * Loads the shared item on the operation's own thread and copies a file URL straight into the
 * share folder. Any other item becomes a PageSource, which the main thread loads into a web view
 * while this thread blocks on semaphore_. The view's callbacks either print the finished page to
 * PDF or copy a document the address delivered. Every path ends in finishLoad, and loadEnded_
 * under mutex_ lets only the first end count, whether it comes from a callback, the timeout in
 * main or cancellation. After the wait the view is stopped and released on the main thread.
 */
#include "extension/DocumentOperation.h"

#include "core/util/DirectoryManager.h"
#include "extension/SharedFileWriter.h"
#include "extension/SharedNames.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TypeIdentifiers.h"

namespace quorlane {

namespace {

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  // Searching resumes after the inserted text, so replacing "&" with "&amp;" never rescans its own
  // output.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Plain text shows as written, never as markup or script.
std::string escapeHTML(const std::string& text) {
  // "&" goes first; otherwise the "&lt;" made for "a<b" would turn into "&amp;lt;".
  return replaceAll(replaceAll(replaceAll(text, "&", "&amp;"), "<", "&lt;"), ">", "&gt;");
}

// Markup a browser copied with its styles ("<p style=...>...</p>") is shown
// as the page it is; any other text prints as written, "<p>" and "style="
// in it included.
bool isStyledMarkup(const std::string& text) {
  constexpr const char* kBlank = " \t\r\n";
  const size_t first = text.find_first_not_of(kBlank);
  // Blank text returns here, before find_last_not_of could give npos.
  if (first == std::string::npos || text[first] != '<') return false;
  // "  <p style=x>hi</p>\n" is styled markup; "<p>hi</p>" (no "style=") and "x <b style=1>" (does
  // not start with '<') are not.
  return text[text.find_last_not_of(kBlank)] == '>' && text.find("style=") != std::string::npos;
}

std::string stringFor(const ValueDict& dict, const std::string& key) {
  auto it = dict.find(key);
  // A missing key and a non-string value both give an empty string.
  const std::string* text = it == dict.end() ? nullptr : it->second.string();
  return text ? *text : std::string();
}

}  // namespace

bool DocumentOperation::canHandleType(const std::string& typeIdentifier) {
  return typeIdentifier == uttype::kPropertyList || typeIdentifier == uttype::kFileURL ||
         typeIdentifier == uttype::kPlainText || typeIdentifier == uttype::kURL;
}

void DocumentOperation::main() {
  if (isCancelled()) return;
  SharedItem item = loadItem();
  // monostate means loadItem failed, and nothing more is done here.
  if (std::holds_alternative<std::monostate>(item)) return;
  if (auto* url = std::get_if<ItemURL>(&item); url && url->file) {
    copyDocument(*url->file);
    return;
  }
  auto source = pageSourceFor(item);
  // This is reached by a URL or text without a web host, and by any other item kind.
  if (!source) {
    delegateError(ExtensionError::couldNotSaveFile());
    return;
  }
  // The captured shared pointer keeps the operation alive until the main thread has run the load.
  dispatch::main([self = std::static_pointer_cast<DocumentOperation>(shared_from_this()), page = *source] {
    self->loadPage(page);
  });
  waitForLoad();
  std::optional<std::string> error;
  {
    std::lock_guard lock(mutex_);
    // The end of the wait ends a load nothing else ended: what the view
    // says later changes nothing.
    if (!loadEnded_) {
      loadEnded_ = true;
      error = localized("extension.load-timeout");
    }
    if (loadError_) error = loadError_;
  }
  // The view belongs to the main thread; it goes there, stopped.
  dispatch::main([self = std::static_pointer_cast<DocumentOperation>(shared_from_this())] {
    if (self->webView_) self->webView_->stopLoading();
    self->webView_.reset();
    self->pdfConverter_.setWebView(nullptr);
  });
  // A cancelled operation reports nothing, including the timeout text that cancel leads to.
  if (error && !isCancelled()) delegateError(ExtensionError::withDescription(*error));
}

void DocumentOperation::waitForLoad() {
  // A document on its way takes as long as it keeps coming: the view ends
  // it when it stalls for the idle limit.
  while (!semaphore_.try_acquire_for(kLoadTimeout)) {
    std::lock_guard lock(mutex_);
    if (!receivedName_) return;
  }
}

std::optional<DocumentOperation::PageSource> DocumentOperation::pageSourceFor(const SharedItem& item) {
  if (auto* results = std::get_if<ValueDict>(&item)) {
    // The page title names the PDF; a missing title gives an empty name.
    fileName_ = stringFor(*results, "htmlTitle");
    return PageSource{{}, stringFor(*results, "htmlBody"), stringFor(*results, "siteUrl")};
  }
  if (auto* url = std::get_if<ItemURL>(&item)) {
    auto host = SharedNames::webHost(url->absoluteString);
    // Only an address with a web host is loaded, so a non-web URL gives no page.
    if (!host) return std::nullopt;
    fileName_ = *host;
    return PageSource{url->absoluteString, {}, {}};
  }
  if (auto* text = std::get_if<std::string>(&item)) {
    if (auto host = SharedNames::webHost(*text)) {
      fileName_ = *host;
      return PageSource{*text, {}, {}};
    }
    if (isStyledMarkup(*text)) {
      fileName_ = "PlainText";
      return PageSource{{}, *text, {}, true};
    }
    // "a<b\nc" becomes "<body>a&lt;b<br/>c</body>", named after its first line.
    fileName_ = SharedNames::firstLine(SharedNames::prefix(*text));
    return PageSource{{}, "<body>" + replaceAll(escapeHTML(*text), "\n", "<br/>") + "</body>", {}, true};
  }
  return std::nullopt;
}

void DocumentOperation::loadPage(const PageSource& source) {
  if (isCancelled()) {
    finishLoad(std::nullopt);
    return;
  }
  // The view has the converter's paper size, so the page lays out at the width it is printed.
  webView_ = std::make_shared<web::WebView>(ui::Rect{0, 0, PDFConverter::kPaperShortSide, PDFConverter::kPaperLongSide});
  if (!webView_->ready()) {
    finishLoad(webView_->engineError());
    return;
  }
  // The delegate is set before the load starts, so no callback is missed.
  webView_->setDelegate(std::static_pointer_cast<DocumentOperation>(shared_from_this()));
  if (source.inert) webView_->setInert(true);
  if (!source.url.empty()) {
    webView_->loadURL(source.url);
  } else {
    webView_->loadHTMLString(source.html, source.baseURL);
  }
}

void DocumentOperation::webViewDidFinishLoad(web::WebView& webView) {
  // Callbacks from any view other than the current one are ignored.
  if (&webView != webView_.get()) return;
  std::optional<std::string> error;
  if (!isCancelled()) {
    std::string problem;
    if (!pdfConverter_.convertSharedItemToPDF(webView_, fileName_, problem)) {
      error = ExtensionError::couldNotStore(PDFConverter::fileNameFor(fileName_), problem).localizedDescription;
    }
  }
  finishLoad(error);
}

void DocumentOperation::webView_didFailLoadWithError(web::WebView& webView, const std::string& error) {
  if (&webView != webView_.get()) return;
  finishLoad(error);
}

bool DocumentOperation::webView_shouldReceiveFile(web::WebView& webView, const web::WebFile& file) {
  if (&webView != webView_.get() || isCancelled()) return false;
  auto name = SharedNames::linkedDocumentName(file.url, file.suggestedName, file.mediaType);
  if (!name) return false;
  std::lock_guard lock(mutex_);
  // After a timeout or another end, no file is accepted.
  if (loadEnded_) return false;
  // Setting the name keeps waitForLoad waiting past its timeout.
  receivedName_ = name;
  return true;
}

void DocumentOperation::webView_didReceiveFile(web::WebView& webView, const web::WebFile& file) {
  if (&webView != webView_.get() || isCancelled()) return;
  std::string name;
  {
    std::lock_guard lock(mutex_);
    if (loadEnded_) return;
    // receivedName_ was set by webView_shouldReceiveFile, which accepted this file.
    name = *receivedName_;
  }
  // Copied here, while the view keeps the file.
  std::string problem;
  std::optional<std::string> error;
  if (!SharedFileWriter::copy(DirectoryManager::shareDirectoryPath(), name, file.path, problem,
                              [this] { return isCancelled(); })) {
    error = ExtensionError::couldNotStore(name, problem).localizedDescription;
  }
  finishLoad(error);
}

void DocumentOperation::finishLoad(std::optional<std::string> error) {
  {
    std::lock_guard lock(mutex_);
    // Exactly one end per load: later callbacks change nothing.
    if (loadEnded_) return;
    loadEnded_ = true;
    loadError_ = std::move(error);
  }
  semaphore_.release();
}

void DocumentOperation::cancel() {
  ProviderOperation::cancel();
  // This wakes waitForLoad; main then marks the load ended, and later callbacks change nothing.
  semaphore_.release();
}

void DocumentOperation::copyDocument(const std::filesystem::path& path) {
  // The file is stored under its own file name.
  const std::string name = path.filename().string();
  std::string error;
  if (!SharedFileWriter::copy(DirectoryManager::shareDirectoryPath(), name, path, error,
                              [this] { return isCancelled(); })) {
    if (!isCancelled()) delegateError(ExtensionError::couldNotStore(name, error));
  }
}

}  // namespace quorlane
