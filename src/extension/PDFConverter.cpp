#include "extension/PDFConverter.h"

#include "core/util/DirectoryManager.h"
#include "extension/SharedFileWriter.h"
#include "extension/SharedNames.h"

namespace quorlane {

web::PdfPrintOptions PDFConverter::pageGeometry() const {
  web::PdfPrintOptions options;
  options.paperWidth = isTable_ ? kPaperLongSide : kPaperShortSide;
  options.paperHeight = isTable_ ? kPaperShortSide : kPaperLongSide;
  options.insetTop = options.insetBottom = kTopBottomInset;
  options.insetLeft = options.insetRight = isPresentation_ ? kPresentationSideInset : 0;
  return options;
}

std::vector<uint8_t> PDFConverter::renderPDF(std::string& error) {
  if (!webView_) {
    error = "no page to print";
    return {};
  }
  return webView_->printToPDF(pageGeometry(), &error);
}

std::optional<std::filesystem::path> PDFConverter::convertSharedItemToPDF(std::shared_ptr<web::WebView> webView,
                                                                          const std::string& documentName,
                                                                          std::string& error) {
  webView_ = std::move(webView);
  std::vector<uint8_t> pdf = renderPDF(error);
  if (pdf.empty()) {
    if (error.empty()) error = "the page gave no PDF";
    return std::nullopt;
  }
  return SharedFileWriter::write(DirectoryManager::shareDirectoryPath(), fileNameFor(documentName), pdf, error);
}

std::string PDFConverter::fileNameFor(const std::string& documentName) {
  return SharedNames::fallback(SharedNames::withoutSlashes(documentName)) + ".pdf";
}

}  // namespace quorlane
