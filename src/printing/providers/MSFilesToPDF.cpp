#include "printing/providers/MSFilesToPDF.h"

#include <glib.h>

#include <algorithm>
#include <system_error>

#include "core/Globals.h"
#include "core/analytics/VNTAnalytics.h"
#include "core/util/Utils.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/archive/ArchiveFile.h"
#include "platform/graphics/PdfContext.h"
#include "platform/graphics/PdfDocument.h"
#include "platform/ui/AlertPresenter.h"
#include "printing/manager/PrintManager.h"
#include "printing/providers/PDFPageProvider.h"

namespace quorlane {
namespace {

// A4 in points, and the insets of every rendering.
constexpr double kA4Short = 595;
constexpr double kA4Long = 842;
constexpr double kInsetTopBottom = 15;
constexpr double kPresentationSideInset = 30;

// Lays every page of `source` out on the paper of `layout`, each fitted into
// the printable rectangle and centred in it. None, or the reason it failed.
std::optional<std::string> layOutOnPaper(const std::filesystem::path& source, const web::PdfPrintOptions& layout,
                                         Bytes* output) {
  std::string error;
  auto document = gfx::PdfDocument::open(source, &error);
  if (!document) return error;
  auto context = gfx::PdfContext::createInMemory();
  const gfx::Rect printable{layout.insetLeft, layout.insetTop,
                            layout.paperWidth - layout.insetLeft - layout.insetRight,
                            layout.paperHeight - layout.insetTop - layout.insetBottom};
  for (int index = 0; index < document->pageCount(); ++index) {
    context->beginPage({layout.paperWidth, layout.paperHeight});
    auto page = document->page(index);
    const gfx::Size box = page ? page->size() : gfx::Size{};
    if (!(box.width > 0) || !(box.height > 0)) continue;
    const double scale = std::min(printable.width() / box.width, printable.height() / box.height);
    gfx::ScopedGraphicsState state(*context);
    context->translate(printable.x() + (printable.width() - box.width * scale) / 2,
                       printable.y() + (printable.height() - box.height * scale) / 2);
    context->scale(scale, scale);
    page->render(*context);
  }
  if (!context->finish()) return context->error();
  *output = context->data();
  return std::nullopt;
}

// Whether `name` names a file in a folder and nothing else.
bool isPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

}  // namespace

std::shared_ptr<MSFilesToPDF> MSFilesToPDF::shared() {
  static auto instance = std::make_shared<MSFilesToPDF>();
  return instance;
}

web::PdfPrintOptions MSFilesToPDF::pageLayout(bool isPresentation, bool isTable) {
  const double side = isPresentation ? kPresentationSideInset : 0;
  web::PdfPrintOptions layout;
  layout.paperWidth = isTable ? kA4Long : kA4Short;
  layout.paperHeight = isTable ? kA4Short : kA4Long;
  layout.insetTop = layout.insetBottom = kInsetTopBottom;
  layout.insetLeft = layout.insetRight = side;
  return layout;
}

void MSFilesToPDF::abandon() {
  ++generation_;  // a page waiting for its load, or a layout on a worker, is dropped
  hideConverting();
  // The office process of an unfinished document is killed; its copy goes as
  // it would have gone at the end.
  if (converter_ && deleteFileOnClose_) deleteSourceFile(deleteFilePath_);
  converter_.reset();
  if (pageView_ && !pageFile_.empty()) deleteSourceFile(pageFile_);
  pageView_.reset();
  pageTimer_.cancel();
  pageFile_.clear();
  deleteFilePath_.clear();
  fileType_.clear();
  documentName_.clear();
  isPresentation_ = isTable_ = false;
}

void MSFilesToPDF::beginOpening() {
  abandon();
  auto manager = globals().printManager;
  if (!manager) return;
  std::weak_ptr<MSFilesToPDF> weakSelf = weak_from_this();
  opening_ = manager->beginOpening([weakSelf] {
    if (auto self = weakSelf.lock()) self->abandon();
  });
}

void MSFilesToPDF::convertToPDF(const std::filesystem::path& path, const std::string& fileType,
                                const std::string& name) {
  beginOpening();
  deleteFileOnClose_ = true;
  VNTAnalytics::log("convert_ms_document", AnalyticsParameters{{"type", fileType}});
  deleteFilePath_ = path;
  fileType_ = fileType;
  documentName_ = name.empty() ? path.filename().string() : name;
  isPresentation_ = fileType == "ppt" || fileType == "pptx";
  isTable_ = fileType == "xls" || fileType == "xlsx";
  // The office program writes into a folder of its own, so a document called
  // like our output never overwrites it.
  const std::filesystem::path folder = Paths::temp() / "office";
  std::weak_ptr<MSFilesToPDF> weakSelf = weak_from_this();
  converter_ = web::OfficeConverter::convert(
      path, fileType, folder,
      [weakSelf](const web::OfficeConverter::Result& result) {
        if (auto self = weakSelf.lock()) self->officeConversionEnded(result);
      },
      "pdf", documentName_);
  if (converter_) showConverting();
}

void MSFilesToPDF::showConverting() {
  // The office program takes seconds: the user sees that it works and may
  // stop it. The sign covers the screens, so no other one is gone to while
  // the document it would open over is on its way.
  ui::AlertModel model;
  model.title = localized("convert.waiting");
  model.message = localized("convert.converting") + " " + documentName_;
  model.buttons.push_back({localized("button.cancel"), ui::AlertActionStyle::Cancel});
  std::weak_ptr<MSFilesToPDF> weakSelf = weak_from_this();
  model.onDismiss = [weakSelf, generation = generation_](int button) {
    auto self = weakSelf.lock();
    if (!self || button != 0 || generation != self->generation_) return;
    self->sign_ = 0;
    self->abandon();
  };
  sign_ = ui::AlertPresenter::shared().present(std::move(model));
}

void MSFilesToPDF::hideConverting() { ui::AlertPresenter::shared().dismiss(std::exchange(sign_, 0), -1); }

void MSFilesToPDF::officeConversionEnded(const web::OfficeConverter::Result& result) {
  const std::filesystem::path source = deleteFilePath_;
  const std::string name = documentName_;
  const auto layout = pageLayout(isPresentation_, isTable_);
  if (deleteFileOnClose_) deleteSourceFile(source);
  converter_.reset();
  deleteFilePath_.clear();
  if (result.error) {
    hideConverting();
    QLOG_ERROR("error: {}", *result.error);
    fail(*result.error);
    return;
  }
  // Laying a big document out again takes seconds: it is done on a worker,
  // and dropped when the work is abandoned or another print starts meanwhile.
  // The worker writes a file of its own (named as no office output is),
  // which becomes the output only while this conversion is the latest: a
  // layout that ends after a later print wrote the output never replaces it.
  std::weak_ptr<MSFilesToPDF> weakSelf = weak_from_this();
  const std::filesystem::path laidOut = result.output.parent_path() / (std::to_string(generation_) + ".laid-out");
  dispatch::global([weakSelf, generation = generation_, converted = result.output, laidOut, name, layout] {
    Bytes pdf;
    auto error = layOutOnPaper(converted, layout, &pdf);
    std::error_code ignored;
    std::filesystem::remove(converted, ignored);
    if (!error) error = ArchiveFile::writeAtomically(laidOut, pdf);
    dispatch::main([weakSelf, generation, laidOut, name, error] {
      auto self = weakSelf.lock();
      std::error_code ignored;
      if (!self || generation != self->generation_) {
        std::filesystem::remove(laidOut, ignored);
        return;
      }
      auto problem = error;
      const std::filesystem::path output = Paths::temp() / kOutputName;
      std::error_code moved;
      if (!problem) std::filesystem::rename(laidOut, output, moved);
      if (moved) problem = "cannot write " + output.string() + ": " + moved.message();
      if (problem) {
        self->hideConverting();
        std::filesystem::remove(laidOut, ignored);
        QLOG_ERROR("error: {}", *problem);
        fail(localized("convert.document-failed") + " (" + name + "): " + *problem);
        return;
      }
      self->printFile(output);
    });
  });
}

void MSFilesToPDF::savePDFFromWebView(web::WebView& webView, const std::string& fileName) {
  if (!isPlainFileName(fileName)) {
    QLOG_ERROR("error: not a file name: {}", fileName);
    fail(localized("convert.page-failed"));
    return;
  }
  // A page still on its way has drawn nothing yet: it prints once loaded. A
  // load that fails or is stopped prints nothing; the view's owner tells of
  // the failure.
  beginOpening();
  const uint64_t request = generation_;
  std::weak_ptr<MSFilesToPDF> weakSelf = weak_from_this();
  webView.whenLoaded([weakSelf, request, fileName](web::WebView& view, const std::optional<std::string>& error) {
    auto self = weakSelf.lock();
    if (!self || self->generation_ != request) return;
    if (error) {
      QLOG_WARN("the page was not printed: {}", *error);
      return;
    }
    self->renderWebView(view, fileName);
  });
}

void MSFilesToPDF::renderWebView(web::WebView& webView, const std::string& fileName) {
  // Web pages always go on A4 portrait, whatever office document came before.
  std::string error;
  Bytes pdf = webView.printToPDF(pageLayout(false, false), &error);
  const std::filesystem::path file = Paths::temp() / fileName;
  if (!pdf.empty()) {
    if (auto written = ArchiveFile::writeAtomically(file, pdf)) error = *written;
  }
  if (pdf.empty() || !error.empty()) {
    QLOG_ERROR("error: {}", error);
    fail(localized("convert.page-failed") + ": " + error);
    return;
  }
  printFile(file);
}

void MSFilesToPDF::printWebFile(const std::filesystem::path& file, bool deleteFile) {
  beginOpening();
  if (deleteFile) pageFile_ = file;
  std::error_code ignored;
  gchar* uri = g_filename_to_uri(std::filesystem::absolute(file, ignored).c_str(), nullptr, nullptr);
  const std::string url = uri ? uri : "";
  g_free(uri);
  pageView_ = std::make_shared<web::WebView>(ui::Rect{{0, 0}, {kA4Short, kA4Long}});
  if (!pageView_->ready()) {
    const std::string reason = pageView_->engineError();
    webPageEnded(reason);
    return;
  }
  pageView_->setDelegate(weak_from_this());
  pageView_->loadURL(url);
  std::weak_ptr<MSFilesToPDF> weakSelf = weak_from_this();
  pageTimer_ = Timer(kLoadTimeLimit, [weakSelf, url] {
    if (auto self = weakSelf.lock()) self->webPageEnded(url + " did not load");
  });
}

void MSFilesToPDF::webViewDidFinishLoad(web::WebView& webView) {
  if (&webView != pageView_.get()) return;
  webPageEnded(std::nullopt);
}

void MSFilesToPDF::webView_didFailLoadWithError(web::WebView& webView, const std::string& error) {
  if (&webView != pageView_.get()) return;
  webPageEnded(error);
}

void MSFilesToPDF::webPageEnded(const std::optional<std::string>& error) {
  pageTimer_.cancel();
  auto view = std::move(pageView_);
  if (!pageFile_.empty()) deleteSourceFile(std::exchange(pageFile_, {}));
  if (error) {
    QLOG_ERROR("error: {}", *error);
    fail(localized("convert.page-failed") + ": " + *error);
    return;
  }
  renderWebView(*view, kOutputName);  // loaded: nothing to wait for
}

void MSFilesToPDF::deleteSourceFile(const std::filesystem::path& file) {
  // Only a copy the application made goes; a user's own file stays.
  if (file.empty() || !PDFPageProvider::isApplicationOwned(file)) return;
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
}

void MSFilesToPDF::printFile(const std::filesystem::path& file) {
  hideConverting();
  auto manager = globals().printManager;
  if (!manager) return;
  auto provider = std::make_shared<PDFPageProvider>(file);
  provider->setContentSubType(std::string(kSubType));
  manager->printWhenOpen(provider, opening_, [](const std::string& problem) {
    QLOG_ERROR("error: {}", problem);
    fail(localized("convert.document-failed") + ": " + PDFPageProvider::problemText(problem));
  });
}

void MSFilesToPDF::fail(const std::string& message) { Utils::alertError(message); }

}  // namespace quorlane
