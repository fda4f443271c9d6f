// Files, addresses, browser pages and text into "SharedItems", on the real
// web engine, with a local server for the pages.

#include <gtest/gtest.h>
#include <poppler.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <random>
#include <thread>

#include "extension/DocumentOperation.h"
#include "extension/OperationQueue.h"
#include "extension/RecordingDelegate.h"
#include "platform/foundation/TypeIdentifiers.h"
#include "integration/support/LoopbackServer.h"
#include "platform/foundation/Paths.h"
#include "platform/web/FileDownload.h"
#include "support/AnswerGate.h"
#include "support/FakeHttpServer.h"
#include "support/TempDir.h"
#include "support/WebEngine.h"

namespace quorlane {
namespace {

namespace fs = std::filesystem;

const auto* const engine = ::testing::AddGlobalTestEnvironment(new test::WebEngineEnvironment);

using test::RecordingDelegate;

// Page size and the highest and lowest text of every page, in points from the top.
struct PdfLayout {
  std::vector<std::pair<double, double>> sizes;
  double textTop = 1e9;
  double textBottom = 0;
};

PdfLayout layoutOf(const fs::path& path) {
  PdfLayout layout;
  std::string uri = "file://" + path.string();
  PopplerDocument* document = poppler_document_new_from_file(uri.c_str(), nullptr, nullptr);
  if (!document) return layout;
  for (int i = 0; i < poppler_document_get_n_pages(document); ++i) {
    PopplerPage* page = poppler_document_get_page(document, i);
    double width = 0, height = 0;
    poppler_page_get_size(page, &width, &height);
    layout.sizes.emplace_back(width, height);
    PopplerRectangle* boxes = nullptr;
    guint count = 0;
    if (poppler_page_get_text_layout(page, &boxes, &count)) {
      for (guint b = 0; b < count; ++b) {
        if (boxes[b].x2 - boxes[b].x1 <= 0) continue;
        layout.textTop = std::min(layout.textTop, boxes[b].y1);
        layout.textBottom = std::max(layout.textBottom, boxes[b].y2);
      }
      g_free(boxes);
    }
    g_object_unref(page);
  }
  g_object_unref(document);
  return layout;
}

class DocumentOperationTest : public ::testing::Test {
 protected:
  void SetUp() override { QUORLANE_REQUIRE_WEB_ENGINE(); }

  std::shared_ptr<ProviderOperation> operationFor(const std::string& type, SharedItem item) {
    auto provider = std::make_shared<ItemProvider>();
    provider->registerItem(type, [item](std::string&) { return item; });
    auto operation = ProviderOperation::initWithItemProvider(provider);
    operation->setOperationDelegate(delegate);
    return operation;
  }

  // Runs the operation on its own thread while this (main) thread serves the web view.
  void run(const std::shared_ptr<ProviderOperation>& operation,
           const std::function<void()>& whileRunning = {}) {
    extension::OperationQueue queue(1);
    std::atomic<bool> finished = false;
    queue.addOperation(operation);
    queue.addOperationWithBlock([&] { finished = true; });
    if (whileRunning) whileRunning();
    // Cancelled queues skip the block: the operation's end is what counts.
    ASSERT_TRUE(test::spinUntil([&] { return finished || operation.use_count() == 1; }, 90));
  }

  fs::path shared() const { return Paths::sharedContainer() / "SharedItems"; }
  size_t storedFiles() const {
    std::error_code code;
    size_t count = 0;
    for (fs::recursive_directory_iterator it(shared(), code), end; !code && it != end; it.increment(code)) {
      count += it->is_regular_file();
    }
    return count;
  }

  // The files on their way (the view's downloads) and their folders.
  std::vector<fs::path> temporaryFiles() const {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(temporary)) files.push_back(entry.path());
    return files;
  }
  uintmax_t bytesOnTheirWay() const {
    uintmax_t bytes = 0;
    for (const auto& file : temporaryFiles()) {
      std::error_code code;
      if (fs::is_regular_file(file, code)) bytes += fs::file_size(file, code);
    }
    return bytes;
  }

  test::TempDir group{"qfpext-documents"};
  test::ScopedEnv groupEnv{"QUORLANE_GROUP", group.path().string()};
  // The engine runs from the system's temporary folder before this test's
  // own takes its place, so that its profile outlives the test.
  std::shared_ptr<web::Browser> engine = web::Browser::shared();
  fs::path temporary = [this] {
    fs::create_directories(group / "tmp");
    return group / "tmp";
  }();
  test::ScopedEnv temporaryEnv{"TMPDIR", temporary.string()};
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(DocumentOperationTest, TextBecomesAnA4PdfNamedAfterItsFirstLine) {
  run(operationFor(uttype::kPlainText, std::string("Hello <there>\nsecond line\nthird line")));
  run(operationFor(uttype::kPlainText, std::string("<p style=\"color:red\">styled</p>")));
  run(operationFor(uttype::kPlainText, std::string("\n")));
  EXPECT_TRUE(delegate->errors.empty()) << delegate->errors.front();
  auto layout = layoutOf(shared() / "Hello <there>.pdf");
  ASSERT_EQ(layout.sizes.size(), 1u);
  EXPECT_NEAR(layout.sizes[0].first, 595, 1);
  EXPECT_NEAR(layout.sizes[0].second, 842, 1);
  // The body's own margin sits inside the 15-point inset.
  EXPECT_GE(layout.textTop, 15);
  EXPECT_LT(layout.textTop, 40);
  EXPECT_TRUE(fs::exists(shared() / "PlainText.pdf"));
  EXPECT_TRUE(fs::exists(shared() / "Document.pdf"));
}

TEST_F(DocumentOperationTest, PagesAndAddressesAreNamedByTitleAndHost) {
  test::FakeHttpServer server([](const test::FakeHttpRequest&) {
    test::FakeHttpResponse response;
    response.contentType = "text/html";
    response.body = "<html><head><title>Site</title></head><body>Welcome</body></html>";
    return response;
  });
  std::string address = "http://" + server.address() + "/index.html";
  run(operationFor(uttype::kURL, ItemURL{address, {}}));
  run(operationFor(uttype::kPlainText, address));  // text that is an address loads as a page
  ValueDict results{{"htmlBody", Value("<p>From the browser</p>")},
                    {"siteUrl", Value(address)},
                    {"htmlTitle", Value("A/B")}};
  run(operationFor(uttype::kPropertyList, results));
  run(operationFor(uttype::kPropertyList, results));
  EXPECT_TRUE(delegate->errors.empty()) << delegate->errors.front();
  EXPECT_EQ(layoutOf(shared() / "127.0.0.1.pdf").sizes.size(), 1u);
  EXPECT_EQ(layoutOf(shared() / "127.0.0.1-1.pdf").sizes.size(), 1u);
  EXPECT_EQ(layoutOf(shared() / "AB.pdf").sizes.size(), 1u);
  EXPECT_TRUE(fs::exists(shared() / "AB-1.pdf"));
}

TEST_F(DocumentOperationTest, SharedHtmlTextRunsNothingAndFetchesNothing) {
  test::FakeHttpServer sender([](const test::FakeHttpRequest&) {
    return test::FakeHttpResponse{200, "text/html", "<title>Elsewhere</title><p>Elsewhere</p>"};
  });
  const std::string at = "http://" + sender.address();
  run(operationFor(uttype::kPlainText,
                   std::string("<meta http-equiv=\"refresh\" content=\"0;url=" + at + "/elsewhere\">"
                               "<p style=\"color:red\" id=m>Shared words</p><img src=\"" + at + "/pixel.gif\">"
                               "<iframe src=\"" + at + "/frame\"></iframe>"
                               "<script>document.getElementById('m').textContent='Script words';"
                               "fetch('" + at + "/script')</script>")));
  EXPECT_TRUE(delegate->errors.empty()) << delegate->errors.front();
  std::vector<std::string> reached;
  for (const auto& request : sender.requests()) reached.push_back(request.target);
  EXPECT_EQ(reached, std::vector<std::string>{});
  const std::string uri = "file://" + (shared() / "PlainText.pdf").string();
  PopplerDocument* document = poppler_document_new_from_file(uri.c_str(), nullptr, nullptr);
  ASSERT_TRUE(document);
  PopplerPage* page = poppler_document_get_page(document, 0);
  gchar* text = poppler_page_get_text(page);
  EXPECT_NE(std::string(text).find("Shared words"), std::string::npos) << text;
  g_free(text);
  g_object_unref(page);
  g_object_unref(document);
}

TEST_F(DocumentOperationTest, FilesAreCopiedUnderTheirOwnNames) {
  test::writeFile(group / "report.pdf", "%PDF-1.4 pretend");
  run(operationFor(uttype::kFileURL, ItemURL{"file://r", group / "report.pdf"}));
  run(operationFor(uttype::kFileURL, ItemURL{"file://r", group / "report.pdf"}));
  EXPECT_TRUE(delegate->errors.empty());
  EXPECT_EQ(test::readFile(shared() / "report.pdf"), "%PDF-1.4 pretend");
  EXPECT_EQ(test::readFile(shared() / "report-1.pdf"), "%PDF-1.4 pretend");
}

TEST_F(DocumentOperationTest, AnUnreachableAddressReportsItsErrorAndWritesNothing) {
  int port = 0;
  {
    test::LoopbackServer closed;  // bound, then gone: nothing listens there
    port = std::stoi(closed.address().substr(closed.address().rfind(':') + 1));
  }
  run(operationFor(uttype::kURL, ItemURL{"http://127.0.0.1:" + std::to_string(port) + "/", {}}));
  ASSERT_EQ(delegate->errors.size(), 1u);
  EXPECT_FALSE(delegate->errors[0].empty());
  EXPECT_EQ(storedFiles(), 0u);
}

TEST_F(DocumentOperationTest, CancelWhileAPageLoadsWritesNoPdf) {
  std::atomic<bool> asked = false;
  // The page hangs up only once the user has cancelled.
  test::AnswerGate cancelled;
  cancelled.close();
  test::FakeHttpServer server([&](const test::FakeHttpRequest&) {
    asked = true;
    cancelled.pass();
    return test::FakeHttpResponse::hangingUp();
  });
  struct OpenAtTheEnd {
    test::AnswerGate& gate;
    ~OpenAtTheEnd() { gate.open(); }
  } openAtTheEnd{cancelled};
  auto operation = operationFor(uttype::kURL, ItemURL{"http://" + server.address() + "/slow", {}});
  run(operation, [&] {
    ASSERT_TRUE(test::spinUntil([&] { return asked.load(); }, 30));
    operation->cancel();
    cancelled.open();
  });
  EXPECT_TRUE(delegate->errors.empty());
  EXPECT_EQ(storedFiles(), 0u);
}

// A document of `size` bytes that no compression makes smaller, as a PDF
// begins, served half at first: the rest follows once `halfway` opens, or,
// when `cutOff`, never, as the server hangs up.
struct HalfwayServer {
  explicit HalfwayServer(size_t size) {
    std::mt19937 random(7);
    document = "%PDF-1.4\n";
    while (document.size() < size) document += char(random() & 0xff);
  }
  // No answer stays held when the test ends.
  ~HalfwayServer() { halfway.open(); }
  std::string link(const std::string& path) const { return "http://" + server.address() + path; }

  std::string document;
  test::AnswerGate halfway;
  std::atomic<bool> cutOff = false;
  test::FakeHttpServer server{[this](const test::FakeHttpRequest&) {
    test::FakeHttpResponse response{200, "application/pdf", document};
    if (cutOff) {
      response.halfwayThenHangUp = [this] { halfway.pass(); };
    } else {
      response.halfwayHold = [this] { halfway.pass(); };
    }
    return response;
  }};
};

// The bytes arrive through the engine a piece at a time; a document cut off
// on its way, or cancelled by the user, leaves nothing, stored or temporary.
TEST_F(DocumentOperationTest, ADocumentCutOffOrCancelledOnItsWayLeavesNothing) {
  HalfwayServer server(3 << 20);
  const std::string link = server.link("/report.pdf");
  // Let go once the first piece of the half sent is in the temporary file.
  auto whenHalfIsIn = [&](const std::function<void()>& then) {
    return [&, then] {
      ASSERT_TRUE(test::spinUntil(
          [&] { return bytesOnTheirWay() >= uintmax_t(web::FileDownload::kPiece); },
          60));
      then();
    };
  };

  server.halfway.close();
  auto cancelled = operationFor(uttype::kURL, ItemURL{link, {}});
  run(cancelled, whenHalfIsIn([&] {
        cancelled->cancel();
        server.halfway.open();
      }));
  EXPECT_TRUE(delegate->errors.empty()) << delegate->errors.front();

  server.cutOff = true;
  server.halfway.close();
  run(operationFor(uttype::kURL, ItemURL{link, {}}), whenHalfIsIn([&] { server.halfway.open(); }));
  ASSERT_EQ(delegate->errors.size(), 1u);
  EXPECT_NE(delegate->errors[0].find(link + ": the file could not be received"), std::string::npos)
      << delegate->errors[0];

  EXPECT_EQ(storedFiles(), 0u);
  EXPECT_TRUE(test::spinUntil([&] { return temporaryFiles().empty(); }, 10));
}

// A page must load within the operation's limit; a document keeps coming for
// as long as it moves, however long that is.
TEST_F(DocumentOperationTest, ADocumentLongerThanAPageMayTakeIsStoredWhole) {
  test::ScopedEnv idle("QUORLANE_HTTP_IDLE_SECONDS", "300");
  HalfwayServer server(1 << 20);
  server.halfway.close();
  run(operationFor(uttype::kURL, ItemURL{server.link("/slow.pdf"), {}}), [&] {
    ASSERT_TRUE(test::spinUntil([&] { return server.halfway.held() == 1; }, 60));
    const auto past = std::chrono::steady_clock::now() + DocumentOperation::kLoadTimeout + std::chrono::seconds(2);
    ASSERT_TRUE(test::spinUntil([&] { return std::chrono::steady_clock::now() > past; }, 120));
    server.halfway.open();
  });
  EXPECT_TRUE(delegate->errors.empty()) << delegate->errors.front();
  EXPECT_EQ(test::readFile(shared() / "slow.pdf"), server.document);
  EXPECT_TRUE(test::spinUntil([&] { return temporaryFiles().empty(); }, 10));
}

}  // namespace
}  // namespace quorlane
