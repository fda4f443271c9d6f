// Google Drive against a hostile service on loopback: listings that never
// end or are too large, a download caught half-way, replies that arrive for a
// folder the user has left, and a name too long for the file system.

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <functional>
#include <mutex>
#include <optional>

#include "CloudFixture.h"
#include "support/AnswerGate.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Paths.h"
#include "platform/kits/google/GoogleService.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TableView.h"
#include "printing/providers/PDFPageProvider.h"

namespace quorlane {
namespace {

namespace fs = std::filesystem;

nlohmann::json driveFile(const std::string& id, const std::string& name, const std::string& type) {
  return {{"id", id}, {"name", name}, {"mimeType", type}};
}

// A Drive service that answers as each test tells it.
class HostileDrive {
 public:
  using Handler = std::function<test::FakeHttpResponse(const test::FakeHttpRequest&)>;
  explicit HostileDrive(const test::TestCertificates& certificates)
      : server_([this](const test::FakeHttpRequest& request) { return answer(request); },
                certificates.serverIdentity(), true) {
    // The client hangs up on a reply it refuses; the server writes on.
    std::signal(SIGPIPE, SIG_IGN);
  }
  std::string url() const { return "https://" + server_.address(); }
  void setHandler(Handler handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
  }
  int requests() const { return int(server_.requests().size()); }

 private:
  test::FakeHttpResponse answer(const test::FakeHttpRequest& request) {
    Handler handler;
    {
      std::lock_guard lock(mutex_);
      handler = handler_;
    }
    return handler ? handler(request) : test::jsonResponse(R"({"error": {"message": "Not Found"}})", 404);
  }

  std::mutex mutex_;
  Handler handler_;
  test::FakeHttpServer server_;  // last
};

class CloudRepliesTest : public CloudFixture {
 protected:
  // Drive signed in with the well-behaved fake, then talking to `hostile`.
  std::shared_ptr<GoogleDriveController> openDriveAgainstHostile() {
    auto drive = openDriveSignedIn();
    apiEnv.emplace("QUORLANE_GOOGLE_API_URL", hostile.url());
    return drive;
  }
  // The hidden files downloads stream into.
  std::vector<fs::path> downloadFiles() {
    std::vector<fs::path> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(Paths::temp(), error)) {
      if (entry.path().filename().string().starts_with(".download-")) found.push_back(entry.path());
    }
    return found;
  }

  // Answers a test holds wait here; none is left waiting as the service stops.
  ~CloudRepliesTest() override { held.open(); }

  test::AnswerGate held;
  HostileDrive hostile{*certificates};
  std::optional<test::ScopedEnv> apiEnv;
};

TEST_F(CloudRepliesTest, AListingThatNeverEndsStopsAndSaysSo) {
  auto drive = openDriveAgainstHostile();
  std::atomic<int> page{0};
  hostile.setHandler([&](const test::FakeHttpRequest&) {
    int n = ++page;
    return test::jsonResponse(nlohmann::json{{"files", {driveFile("f" + std::to_string(n), "p.pdf", "application/pdf")}},
                                             {"nextPageToken", "t" + std::to_string(n)}}
                                  .dump());
  });
  tapRow(*drive, 0);  // Work
  ASSERT_TRUE(waitFor([&] { return alertTitle() == localized("cloud.listing-cut.title"); }, 60));
  EXPECT_EQ(hostile.requests(), kits::GoogleService::kMaxPages);
  EXPECT_EQ(drive->driveFiles().size(), size_t(kits::GoogleService::kMaxPages));
  EXPECT_EQ(drive->tableView()->numberOfRowsInSection(0), kits::GoogleService::kMaxPages + 1);
}

TEST_F(CloudRepliesTest, AReplyTooLargeToHoldIsAnError) {
  auto drive = openDriveAgainstHostile();
  // Written out, not dumped: escaping the padding a byte at a time took
  // longer than the whole exchange.
  const std::string huge = R"({"files": [)" + driveFile("f", "p.pdf", "application/pdf").dump() + R"(], "padding": ")" +
                           std::string(kits::ServiceCall::kMaxReplyBytes, 'x') + R"("})";
  hostile.setHandler([&](const test::FakeHttpRequest&) { return test::jsonResponse(huge); });
  tapRow(*drive, 0);
  // Sent, refused and freed, the 64 MiB take a while in a sanitizer build.
  ASSERT_TRUE(waitFor([&] { return driver.currentAlert() != nullptr; }, 90));
  EXPECT_EQ(alertTitle(), "Error");
  EXPECT_NE(alertMessage().find("too large"), std::string::npos) << alertMessage();
  EXPECT_TRUE(drive->driveFiles().empty());
}

TEST_F(CloudRepliesTest, ADownloadStreamsIntoAPrivateFileAndShowsItsProgress) {
  auto drive = openDriveAgainstHostile();
  const std::string longName = std::string(300, 'n') + ".pdf";
  const std::string pdf(google->pdfBytes().begin(), google->pdfBytes().end());
  hostile.setHandler([&](const test::FakeHttpRequest& request) {
    if (request.path() == "/drive/v3/files") {
      return test::jsonResponse(nlohmann::json{{"files",
                                                {driveFile("big", "Big.pdf", "application/pdf"),
                                                 driveFile("long", longName, "application/pdf")}}}
                                    .dump());
    }
    test::FakeHttpResponse response;
    response.contentType = "application/pdf";
    response.body = pdf;
    if (request.path() == "/drive/v3/files/big") response.halfwayHold = [this] { held.pass(); };
    return response;
  });
  tapRow(*drive, 0);
  ASSERT_TRUE(waitFor([&] { return drive->driveFiles().size() == 2; }));

  // Half-way: the bytes so far are on disk, for the owner only, and the
  // alert says how far it got.
  held.close();
  tapRow(*drive, 1);
  // Half the body has come: "49 %" or "50 %" as its length is odd or even.
  const std::string halfway = std::to_string(pdf.size() / 2 * 100 / pdf.size()) + " %";
  ASSERT_TRUE(waitFor([&] { return drive->downloadAlert()->message() == std::optional<std::string>(halfway); }))
      << drive->downloadAlert()->message().value_or("(none)");
  auto partial = downloadFiles();
  ASSERT_EQ(partial.size(), 1u);
  EXPECT_EQ(fs::status(partial[0]).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::file_size(partial[0]), pdf.size() / 2);
  held.open();
  auto* preview = waitForPreview();
  ASSERT_NE(preview, nullptr);
  auto provider = std::dynamic_pointer_cast<PDFPageProvider>(preview->pageProvider());
  ASSERT_NE(provider, nullptr);
  EXPECT_EQ(provider->url().filename(), "Big.pdf");
  EXPECT_EQ(fs::status(provider->url()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_TRUE(downloadFiles().empty());
  closePreview();

  // Cancelled half-way: nothing is left behind.
  held.close();
  tapRow(*drive, 1);
  ASSERT_TRUE(waitFor([&] { return downloadFiles().size() == 1 && fs::file_size(downloadFiles()[0]) > 0; }));
  driver.answerAlert(0);
  driver.runUntilIdle();
  EXPECT_TRUE(downloadFiles().empty());
  held.open();
  driver.advance(2.5);
  EXPECT_EQ(waitForPreview(0.5), nullptr);

  // A name too long for the file system is shortened, its extension kept.
  tapRow(*drive, 2);
  preview = waitForPreview();
  ASSERT_NE(preview, nullptr) << alertTitle();
  provider = std::dynamic_pointer_cast<PDFPageProvider>(preview->pageProvider());
  ASSERT_NE(provider, nullptr);
  std::string name = provider->url().filename().string();
  EXPECT_LE(name.size(), 255u);
  EXPECT_TRUE(name.starts_with("nnnn") && name.ends_with(".pdf")) << name;
}

TEST_F(CloudRepliesTest, RowsAnswerForTheListingTheyBelongTo) {
  auto drive = openDriveAgainstHostile();
  hostile.setHandler([this](const test::FakeHttpRequest& request) {
    if (test::queryParameter(request, "q").find(test::FakeGoogle::kFolderId) != std::string::npos) {
      held.pass();  // the folder answers once the user has gone back
      return test::jsonResponse(nlohmann::json{{"files", {driveFile("inner", "readme.txt", "text/plain")}}}.dump());
    }
    return test::jsonResponse(nlohmann::json{{"files",
                                              {driveFile(test::FakeGoogle::kFolderId, "Work",
                                                         "application/vnd.google-apps.folder"),
                                               driveFile("one", "one.pdf", "application/pdf")}}}
                                  .dump());
  });
  held.close();
  tapRow(*drive, 0);  // Work
  // While the folder loads only the back row is there; the root's rows are
  // gone, so a tap meant for one of them reaches nothing.
  EXPECT_EQ(drive->tableView()->numberOfRowsInSection(0), 1);
  EXPECT_EQ(rowText(*drive->tableView(), 0), localized("button.back"));
  EXPECT_FALSE(tapRow(*drive, 3));
  EXPECT_EQ(driver.currentAlert(), nullptr);

  // Back before the folder answered: its late reply does not fill the root.
  tapRow(*drive, 0);
  ASSERT_TRUE(waitFor([&] { return drive->isRoot() && drive->driveFiles().size() == 2; }));
  held.open();
  ASSERT_TRUE(waitFor([&] { return held.passed() >= 1; }));
  driver.advance(2);
  waitFor([] { return false; }, 1.5);
  EXPECT_TRUE(drive->isRoot());
  ASSERT_EQ(drive->driveFiles().size(), 2u);
  EXPECT_EQ(rowText(*drive->tableView(), 1), "one.pdf");
  EXPECT_EQ(waitForPreview(0.1), nullptr);
}

}  // namespace
}  // namespace quorlane
