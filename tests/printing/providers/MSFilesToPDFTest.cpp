// Office documents and web pages to PDF, with the real office converter and
// web engine. The .docx and .xlsx fixtures are made once per program from
// the flat-XML documents beside this file.

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <memory>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/DocumentRouter.h"
#include "app/PrintServices.h"
#include "core/Globals.h"
#include "core/ModalPresenter.h"
#include "core/util/AlertDisplay.h"
#include "core/util/Utils.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WorkerPool.h"
#include "platform/graphics/PdfDocument.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/ViewController.h"
#include "printing/manager/PrintManager.h"
#include "printing/providers/MSFilesToPDF.h"
#include "printing/providers/PDFPageProvider.h"
#include "support/FakeHttpServer.h"
#include "support/SourceTree.h"
#include "support/TempDir.h"
#include "support/TestDocuments.h"
#include "support/WebEngine.h"

namespace quorlane {
namespace {

namespace fs = std::filesystem;

const auto* const engine = ::testing::AddGlobalTestEnvironment(new test::WebEngineEnvironment);

struct Alerts : AlertDisplay {
  std::vector<std::string> shown;
  void showAlert(const std::string&, const std::string& message, const std::string&) override { shown.push_back(message); }
};

// The fixtures as the office program writes them: {docx, xlsx}.
struct Fixtures {
  test::TempDir folder{"quorlane-office-fixtures"};
  fs::path docx;
  fs::path xlsx;
  std::string error;
};

Fixtures& fixtures() {
  static std::unique_ptr<Fixtures> made = [] {
    auto made = std::make_unique<Fixtures>();
    Fixtures& result = *made;
    const fs::path here = fs::path(test::sourceDir()) / "tests/printing/providers/fixtures";
    int pending = 2;
    auto collect = [&](fs::path* into) {
      return [&, into](const web::OfficeConverter::Result& r) {
        --pending;
        if (r.error) result.error += *r.error + " ";
        else *into = r.output;
      };
    };
    auto docx = web::OfficeConverter::convert(here / "report.fodt", "fodt", result.folder.path(), collect(&result.docx),
                                              "docx:MS Word 2007 XML");
    auto xlsx = web::OfficeConverter::convert(here / "budget.fods", "fods", result.folder.path(), collect(&result.xlsx),
                                              "xlsx:Calc MS Excel 2007 XML");
    if (!test::spinUntil([&] { return pending == 0; }, 200)) result.error = "fixtures took too long";
    return made;
  }();
  return *made;
}

class MSFilesToPDFTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QUORLANE_REQUIRE_OFFICE();
    registerPrintServices();
    ModalPresenter::setShared(delegate);
    globals().printManager = manager;
    driver.setRootViewController(std::make_shared<ui::ViewController>());
    Utils::setAlertDisplay(alerts);
    ASSERT_TRUE(fixtures().error.empty()) << fixtures().error;
  }
  void TearDown() override {
    Utils::setAlertDisplay(nullptr);
    ModalPresenter::setShared({});
  }

  // A copy of `file` in `folder` under `name`.
  static fs::path place(const fs::path& file, const fs::path& folder, const std::string& name) {
    fs::create_directories(folder);
    fs::copy_file(file, folder / name, fs::copy_options::overwrite_existing);
    return folder / name;
  }

  // Waits for the preview's provider or an alert.
  std::shared_ptr<PDFPageProvider> printed() {
    test::spinUntil([&] { return manager->pageProvider() || !alerts->shown.empty(); }, 170);
    driver.runUntilIdle();
    return std::dynamic_pointer_cast<PDFPageProvider>(manager->pageProvider());
  }

  // The printed PDF has `pages` pages, the first of `width` × `height` points.
  static void expectPdf(const PDFPageProvider& provider, int pages, double width, double height) {
    auto document = gfx::PdfDocument::open(provider.url());
    ASSERT_TRUE(document);
    EXPECT_EQ(document->pageCount(), pages);
    ASSERT_GT(document->pageCount(), 0);
    EXPECT_NEAR(document->page(0)->size().width, width, 1);
    EXPECT_NEAR(document->page(0)->size().height, height, 1);
  }

  ScopedGlobals scoped;
  ui::HeadlessDriver driver;
  std::shared_ptr<AppDelegate> delegate = std::make_shared<AppDelegate>();
  std::shared_ptr<PrintManager> manager = std::make_shared<PrintManager>();
  std::shared_ptr<Alerts> alerts = std::make_shared<Alerts>();
};

TEST_F(MSFilesToPDFTest, OpenedWordDocumentPrintsOnA4AndItsCopyGoes) {
  const fs::path copy = place(fixtures().docx, Paths::inbox(), "Report.DOCX");
  EXPECT_TRUE(DocumentRouter().openFile(copy));
  auto provider = printed();
  ASSERT_TRUE(provider) << (alerts->shown.empty() ? "no preview" : alerts->shown.front());
  EXPECT_EQ(provider->url(), Paths::temp() / "tempFile.pdf");
  EXPECT_EQ(provider->contentSubType(), "url_requeset");
  expectPdf(*provider, 1, 595, 842);
  EXPECT_FALSE(fs::exists(copy));
}

TEST_F(MSFilesToPDFTest, ALinkedPictureIsNeverFetchedAndPrintsAsItsPlaceholder) {
  test::FakeHttpServer author([](const test::FakeHttpRequest&) { return test::FakeHttpResponse{404, "text/plain", ""}; });
  // A .docx whose picture is a link to the author's server, as the office
  // program writes it from a flat document.
  test::TempDir made("linked-picture");
  test::writeFile(made / "linked.fodt",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                  "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                  "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
                  "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
                  "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
                  "xmlns:xlink=\"http://www.w3.org/1999/xlink\" office:version=\"1.2\" "
                  "office:mimetype=\"application/vnd.oasis.opendocument.text\"><office:body><office:text>"
                  "<text:p>Before the picture.</text:p><text:p><draw:frame svg:width=\"4cm\" svg:height=\"3cm\" "
                  "text:anchor-type=\"as-char\"><draw:image xlink:type=\"simple\" xlink:show=\"embed\" "
                  "xlink:href=\"http://" + author.address() + "/tracker.png\"/></draw:frame></text:p>"
                  "<text:p>After the picture.</text:p></office:text></office:body></office:document>");
  std::optional<web::OfficeConverter::Result> docx;
  auto making = web::OfficeConverter::convert(made / "linked.fodt", "fodt", made.path(),
                                              [&](const web::OfficeConverter::Result& r) { docx = r; },
                                              "docx:MS Word 2007 XML");
  ASSERT_TRUE(test::spinUntil([&] { return docx.has_value(); }, 170));
  ASSERT_FALSE(docx->error) << *docx->error;
  author.clearRequests();

  const fs::path copy = place(docx->output, Paths::inbox(), "Linked.docx");
  EXPECT_TRUE(DocumentRouter().openFile(copy));
  auto provider = printed();
  ASSERT_TRUE(provider) << (alerts->shown.empty() ? "no preview" : alerts->shown.front());
  expectPdf(*provider, 1, 595, 842);
  const std::string text = test::pdfText(provider->url());
  EXPECT_NE(text.find("Before the picture."), std::string::npos) << text;
  EXPECT_NE(text.find("After the picture."), std::string::npos) << text;
  EXPECT_TRUE(author.requests().empty()) << "the converter fetched " << author.requests().front().target;
}

TEST_F(MSFilesToPDFTest, SharedSpreadsheetPrintsEverySheetLandscapeAndStays) {
  const fs::path shared = place(fixtures().xlsx, Paths::sharedContainer() / "SharedItems", "budget.xlsx");
  MSFilesToPDF::shared()->convertToPDF(shared, "xlsx");
  // The shared-items screen keeps its files by clearing the flag right after.
  MSFilesToPDF::shared()->setDeleteFileOnClose(false);
  auto provider = printed();
  ASSERT_TRUE(provider) << (alerts->shown.empty() ? "no preview" : alerts->shown.front());
  expectPdf(*provider, 2, 842, 595);  // one page per sheet
  EXPECT_TRUE(fs::exists(shared));
}

TEST_F(MSFilesToPDFTest, CorruptDocumentIsAClearErrorAndOpensNoPreview) {
  const fs::path corrupt = Paths::inbox() / "broken.docx";
  fs::create_directories(Paths::inbox());
  std::ofstream(corrupt) << std::string(3000, '\x9c') << "PK not really a zip";
  MSFilesToPDF::shared()->convertToPDF(corrupt, "docx");
  EXPECT_FALSE(printed());
  ASSERT_EQ(alerts->shown.size(), 1u);
  EXPECT_EQ(alerts->shown[0], "\"broken.docx\" cannot be read as a document");
  EXPECT_FALSE(MSFilesToPDF::shared()->busy());
}

TEST_F(MSFilesToPDFTest, NewConversionAbandonsTheOneUnderWay) {
  // A flag cleared before the call does not carry over to it.
  MSFilesToPDF::shared()->setDeleteFileOnClose(false);
  const fs::path first = place(fixtures().docx, Paths::inbox(), "first.docx");
  const fs::path second = place(fixtures().xlsx, Paths::inbox(), "second.xlsx");
  MSFilesToPDF::shared()->convertToPDF(first, "docx");
  MSFilesToPDF::shared()->convertToPDF(second, "xlsx");
  auto provider = printed();
  ASSERT_TRUE(provider);
  expectPdf(*provider, 2, 842, 595);  // only the spreadsheet's pages
  EXPECT_FALSE(fs::exists(first)) << "the abandoned copy is not left behind";
  EXPECT_FALSE(fs::exists(second));
  // Nothing else arrives later.
  test::spinUntil([] { return false; }, 1);
  EXPECT_EQ(manager->pageProvider(), provider);
  EXPECT_TRUE(alerts->shown.empty());
}

// Holds every thread of the shared worker pool (it has at most eight) until
// released: work handed to a worker meanwhile waits, while work done on the
// main thread goes on.
class HeldWorkers {
 public:
  HeldWorkers() {
    for (int i = 0; i < 8; ++i) {
      dispatch::global([this] {
        std::unique_lock lock(mutex_);
        released_.wait(lock, [this] { return release_; });
      });
    }
  }
  ~HeldWorkers() { release(); }
  void release() {
    {
      std::lock_guard lock(mutex_);
      release_ = true;
    }
    released_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  bool release_ = false;
};

// An opened office document is laid out again on a worker, not on the main
// thread: once the office program is done, the window goes on answering
// (another print is taken up) while every worker is held, and the preview
// comes only once a worker has laid the document out. The layout abandoned
// for that other print never shows, nor replaces the PDF of the print that
// abandoned it, even when it ends after it.
TEST_F(MSFilesToPDFTest, AnOpenedDocumentIsLaidOutOnAWorkerAndAnAbandonedLayoutIsDropped) {
  QUORLANE_REQUIRE_WEB_ENGINE();
  const fs::path copy = place(fixtures().docx, Paths::inbox(), "Report.docx");
  fs::create_directories(Paths::inbox());
  const fs::path page = Paths::inbox() / "notice.html";
  std::ofstream(page) << "<title>Notice</title><p>Office closed on Friday.</p>";
  auto held = std::make_unique<HeldWorkers>();

  EXPECT_TRUE(DocumentRouter().openFile(copy));
  // The office program is done once the copy it read is gone; what is left
  // is laying its PDF out again.
  ASSERT_TRUE(test::spinUntil([&] { return !fs::exists(copy); }, 170)) << "the office program did not end";
  driver.runUntilIdle();
  EXPECT_FALSE(manager->pageProvider()) << "the document was laid out on the main thread while every worker was held";
  EXPECT_TRUE(alerts->shown.empty());

  // Meanwhile a web page is printed: the layout under way is abandoned, and
  // the page's PDF is written (on the main thread) before that layout ends.
  MSFilesToPDF::shared()->printWebFile(page, true);
  ASSERT_TRUE(test::spinUntil([&] { return !fs::exists(page); }, 60)) << "the page did not load";
  driver.runUntilIdle();
  EXPECT_FALSE(manager->pageProvider());

  held->release();
  auto provider = printed();
  ASSERT_TRUE(provider) << (alerts->shown.empty() ? "no preview" : alerts->shown.front());
  WorkerPool::shared().waitIdle();
  driver.runUntilIdle();
  EXPECT_EQ(manager->pageProvider(), provider);
  EXPECT_TRUE(alerts->shown.empty());
  // The page prints, from the file the preview reads it from.
  EXPECT_EQ(provider->url(), Paths::temp() / "tempFile.pdf");
  expectPdf(*provider, 1, 595, 842);
  const std::string printedText = test::pdfText(provider->url());
  EXPECT_NE(printedText.find("Office closed on Friday."), std::string::npos) << printedText;
  EXPECT_EQ(printedText.find("Sales rose"), std::string::npos) << printedText;
  // The dropped layout leaves no file behind.
  for (auto& left : fs::directory_iterator(Paths::temp() / "office")) {
    EXPECT_NE(left.path().extension(), ".laid-out") << left.path();
  }
}

TEST_F(MSFilesToPDFTest, WebPagesPrintOnA4PortraitWhateverCameBefore) {
  QUORLANE_REQUIRE_WEB_ENGINE();
  fs::create_directories(Paths::inbox());
  const fs::path page = Paths::inbox() / "notice.html";
  std::ofstream(page) << "<title>Notice</title><p>Office closed on Friday.</p>";
  MSFilesToPDF::shared()->printWebFile(page, true);
  auto provider = printed();
  ASSERT_TRUE(provider) << (alerts->shown.empty() ? "no preview" : alerts->shown.front());
  expectPdf(*provider, 1, 595, 842);
  EXPECT_FALSE(fs::exists(page));

  web::WebView view(ui::Rect{{0, 0}, {300, 300}});
  MSFilesToPDF::shared()->savePDFFromWebView(view, "../escape.pdf");
  test::spinUntil([&] { return alerts->shown.size() == 1; });
  ASSERT_EQ(alerts->shown.size(), 1u);
  EXPECT_FALSE(fs::exists(Paths::temp().parent_path() / "escape.pdf"));

  MSFilesToPDF::shared()->printWebFile(Paths::inbox() / "missing.html", true);
  test::spinUntil([&] { return alerts->shown.size() == 2; });
  ASSERT_EQ(alerts->shown.size(), 2u);
  EXPECT_NE(alerts->shown[1].find("missing.html"), std::string::npos) << alerts->shown[1];
}

}  // namespace
}  // namespace quorlane
