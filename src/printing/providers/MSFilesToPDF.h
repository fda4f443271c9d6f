#pragma once
// Turns what only a document engine can lay out into a PDF in Temp and prints
// it (the PDF is laid out and opened on a worker, so a big one never holds
// the window): office documents (through the office converter, laid out again on A4,
// landscape for spreadsheets) and pages a web view shows (through the web
// engine's print rendering on A4 portrait). The PDF opens in the preview
// through a PDFPageProvider, which deletes it when the preview lets it go.
//
// One conversion at a time: a new one abandons the one under way, whose
// result is then dropped; so does any other document opened or shown
// meanwhile (the print manager's openings). An office conversion shows a
// sign with Cancel until its PDF is handed to the preview. Failures end in an
// alert and open no preview. Main thread only.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/RunLoop.h"
#include "platform/web/OfficeConverter.h"
#include "platform/web/WebView.h"

namespace quorlane {

class MSFilesToPDF : public web::WebViewDelegate, public std::enable_shared_from_this<MSFilesToPDF> {
 public:
  static std::shared_ptr<MSFilesToPDF> shared();

  // The name of the PDF every conversion writes into Temp.
  static constexpr const char* kOutputName = "tempFile.pdf";
  // The content subtype of what the converter prints.
  static constexpr const char* kSubType = "url_requeset";
  // How long a page may take to load before its printing is given up.
  static constexpr std::chrono::seconds kLoadTimeLimit{60};

  // Converts the office file at `path` (`fileType` its lower-case extension)
  // and prints it. Returns at once. A failure names the document `name`
  // (the user's name for it; by default the file's).
  void convertToPDF(const std::filesystem::path& path, const std::string& fileType, const std::string& name = {});
  // Renders what `webView` shows into Temp/`fileName` and prints it, once
  // the page has loaded when a load is under way.
  void savePDFFromWebView(web::WebView& webView, const std::string& fileName);
  // Loads `file` (a page or anything else the web engine shows) off-screen
  // and prints it like savePDFFromWebView; deletes the file afterwards when
  // `deleteFile` is set and the file is a copy of ours. Returns at once.
  void printWebFile(const std::filesystem::path& file, bool deleteFile);

  // Whether the office file is deleted once converted: set back to true by
  // every convertToPDF, read when that conversion ends. Only copies the
  // application made (Inbox, Temp) are ever deleted.
  bool deleteFileOnClose() const { return deleteFileOnClose_; }
  void setDeleteFileOnClose(bool value) { deleteFileOnClose_ = value; }

  // Paper and insets of a rendering, in points.
  static web::PdfPrintOptions pageLayout(bool isPresentation, bool isTable);

  // Whether a conversion or page load is under way.
  bool busy() const { return converter_ != nullptr || pageView_ != nullptr; }

  void webViewDidFinishLoad(web::WebView& webView) override;
  void webView_didFailLoadWithError(web::WebView& webView, const std::string& error) override;

 private:
  void abandon();
  // Abandons the work under way and begins the print manager's opening of
  // the work that follows.
  void beginOpening();
  // The sign with Cancel that shows while an office document converts and
  // is laid out.
  void showConverting();
  void hideConverting();
  void officeConversionEnded(const web::OfficeConverter::Result& result);
  void webPageEnded(const std::optional<std::string>& error);
  void renderWebView(web::WebView& webView, const std::string& fileName);
  void deleteSourceFile(const std::filesystem::path& file);
  void printFile(const std::filesystem::path& file);
  static void fail(const std::string& message);

  std::unique_ptr<web::OfficeConverter> converter_;
  uint64_t sign_ = 0;  // the alert of the conversion under way
  std::filesystem::path deleteFilePath_;
  std::string fileType_;
  std::string documentName_;  // what a failed conversion names
  bool isPresentation_ = false;
  bool isTable_ = false;
  bool deleteFileOnClose_ = true;
  std::shared_ptr<web::WebView> pageView_;
  std::filesystem::path pageFile_;  // the file a printed page came from, when it is to go
  Timer pageTimer_;
  // Counts the prints and conversions asked for and the abandons: a page that
  // waits for its load, or a worker's layout, goes on only while no later one
  // came.
  uint64_t generation_ = 0;
  // The print manager's opening of the work under way: its PDF shows only
  // while no other document was opened since.
  uint64_t opening_ = 0;
};

}  // namespace quorlane
