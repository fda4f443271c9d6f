#pragma once
// Stores a shared file, web address, browser page or text: files are copied
// into "SharedItems", everything else is loaded into an off-screen web view
// on the main thread and printed to PDF there, while the operation waits on
// its own thread (at most kLoadTimeout for a page). An address that holds a
// PDF or office document stores that document instead, as the view received
// it, for as long as it keeps arriving.

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "extension/PDFConverter.h"
#include "extension/ProviderOperation.h"
#include "platform/web/WebViewDelegate.h"

namespace quorlane {

class DocumentOperation : public ProviderOperation, public web::WebViewDelegate {
 public:
  static constexpr std::chrono::seconds kLoadTimeout{60};

  static bool canHandleType(const std::string& typeIdentifier);

  void main() override;
  // Also ends a wait for a page.
  void cancel() override;

  void copyDocument(const std::filesystem::path& path);
  const std::string& fileName() const { return fileName_; }

  void webViewDidFinishLoad(web::WebView& webView) override;
  void webView_didFailLoadWithError(web::WebView& webView, const std::string& error) override;
  bool webView_shouldReceiveFile(web::WebView& webView, const web::WebFile& file) override;
  void webView_didReceiveFile(web::WebView& webView, const web::WebFile& file) override;

 private:
  // What the web view is asked to show.
  struct PageSource {
    std::string url;
    std::string html;
    std::string baseURL;
    // Text handed over is shown as it is: no script runs, nothing is fetched.
    bool inert = false;
  };
  std::optional<PageSource> pageSourceFor(const SharedItem& item);
  void loadPage(const PageSource& source);
  void finishLoad(std::optional<std::string> error);
  // Waits for the load to end: kLoadTimeout for a page, and on while a
  // document arrives.
  void waitForLoad();

  std::shared_ptr<web::WebView> webView_;  // main thread only
  PDFConverter pdfConverter_;              // main thread only
  std::string fileName_;
  std::mutex mutex_;
  bool loadEnded_ = false;
  std::optional<std::string> loadError_;
  // The address turned out to be a document, stored under this name.
  std::optional<std::string> receivedName_;
};

}  // namespace quorlane
