#pragma once
// Prints a loaded web view to A4 PDF and stores it in "SharedItems" under a
// free name. Main thread only.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/web/WebView.h"

namespace quorlane {

class PDFConverter {
 public:
  static constexpr double kPaperShortSide = 595;
  static constexpr double kPaperLongSide = 842;
  static constexpr double kTopBottomInset = 15;
  static constexpr double kPresentationSideInset = 30;

  const std::shared_ptr<web::WebView>& webView() const { return webView_; }
  void setWebView(std::shared_ptr<web::WebView> webView) { webView_ = std::move(webView); }
  bool isTable() const { return isTable_; }
  void setIsTable(bool table) { isTable_ = table; }
  bool isPresentation() const { return isPresentation_; }
  void setIsPresentation(bool presentation) { isPresentation_ = presentation; }

  // Writes "<name>.pdf" (made free) and answers its path; none with `error` set.
  std::optional<std::filesystem::path> convertSharedItemToPDF(std::shared_ptr<web::WebView> webView,
                                                              const std::string& documentName, std::string& error);
  // The name a document is stored under before the free-name search.
  static std::string fileNameFor(const std::string& documentName);
  // The paper and insets of the pages.
  web::PdfPrintOptions pageGeometry() const;
  std::vector<uint8_t> renderPDF(std::string& error);

 private:
  std::shared_ptr<web::WebView> webView_;
  bool isTable_ = false;
  bool isPresentation_ = false;
};

}  // namespace quorlane
