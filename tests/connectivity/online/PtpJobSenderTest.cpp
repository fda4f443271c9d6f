/*
 * Checks PtpJobSender against the fake desktop client: a job opens with /newjob and posts each
 * page, pages keep to the printer chosen at the start, and each failure or stop ends the job once.
 * The provider's printer-list fetch is checked as well. The fake client lives for the whole
 * program, so SetUp notes how many paths and pages it has already seen, and newPaths and newPages
 * return only what came after. start selects a desktop printer at the fake's address, builds a
 * sender and starts a job through the harness.
 */
#include "connectivity/senders/PtpJobSender.h"

#include <gtest/gtest.h>

#include "connectivity/online/OnlineWorld.h"

namespace quorlane::test {
namespace {

class PtpJobSenderTest : public OnlineWorld {
 protected:
  void SetUp() override {
    OnlineWorld::SetUp();
    // Marks where this test's traffic begins in the fake's shared history.
    before_ = fakeDesktopClient().paths().size();
    pagesBefore_ = fakeDesktopClient().pages().size();
    fakeDesktopClient().setPostStatus(200);
    fakeDesktopClient().setBareJobReply(false);
    // A stored session token must never reach a desktop client.
    scope_.get().settings->setServerToken(std::string(FakeOnlineService::kToken));
  }

  std::shared_ptr<HXPrinter> selectDesktopPrinter(const std::string& address) {
    auto printer = std::make_shared<HXPrinter>();
    printer->setType(HXPrinter::kTypeDesktopClient);
    printer->setPublicId(std::string("desk-1"));
    printer->setAddress(address);
    printer->setOnline(true);
    scope_.get().printerList->addPrinter(printer);
    scope_.get().printerList->setSelectedPrinter(printer);
    return printer;
  }

  std::shared_ptr<PtpJobSender> start(int64_t pages) {
    selectDesktopPrinter(fakeDesktopClient().address());
    auto sender = std::make_shared<PtpJobSender>(provider_, scope_.get().printerList);
    test::startJob(*sender, pages);
    return sender;
  }

  std::vector<std::string> newPaths() {
    auto all = fakeDesktopClient().paths();
    // Skips the first before_ entries: with 4 paths seen before and 8 now, the last 4 are
    // returned.
    return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before_), all.end());
  }
  std::vector<FakeDesktopClient::Page> newPages() {
    auto all = fakeDesktopClient().pages();
    return std::vector<FakeDesktopClient::Page>(all.begin() + static_cast<std::ptrdiff_t>(pagesBefore_), all.end());
  }

  size_t before_ = 0;
  size_t pagesBefore_ = 0;
};

TEST_F(PtpJobSenderTest, JobOpensOnTheClientAndPostsEveryPage) {
  auto sender = start(3);
  ASSERT_TRUE(manager_->waitForEnd());
  settle();
  EXPECT_EQ(manager_->ends, 1);
  EXPECT_EQ(manager_->failure, std::nullopt);
  // One /newjob, then one /post per page, three pages here.
  EXPECT_EQ(newPaths(), (std::vector<std::string>{"/newjob", "/post", "/post", "/post"}));
  auto pages = newPages();
  ASSERT_EQ(pages.size(), 3u);
  for (size_t i = 0; i < pages.size(); ++i) {
    EXPECT_EQ(pages[i].pageHeader, std::to_string(i + 1) + "/3");
    EXPECT_EQ(pages[i].jobId, *sender->jobId());
    EXPECT_TRUE(pages[i].jpeg);
  }
  auto body = fakeDesktopClient().newJobBodies().back();
  auto data = XmlElement::elementWithData(body);
  ASSERT_TRUE(data);
  EXPECT_EQ(data->childText("token"), "") << "no session token for the desktop client";
  EXPECT_EQ(body.find(FakeOnlineService::kToken), std::string::npos);
  EXPECT_EQ(data->getChild("job")->childText("printer"), "desk-1");
  // requests() is not sliced, so this checks every request the fake has had in the program, not
  // only this test's.
  for (auto& request : fakeDesktopClient().requests()) EXPECT_EQ(request.header("KR-Token"), std::nullopt);
}

TEST_F(PtpJobSenderTest, PagesGoWhereTheJobStartedWhateverIsSelectedLater) {
  std::shared_ptr<PtpJobSender> sender;
  manager_->onRequest = [&](const TestPrintManager::Request& request) {
    // Once the request whose first element is 1 comes, the selection moves to a closed port; both
    // pages still arrive, so the sender keeps the printer it started with.
    if (std::get<0>(request) == 1) selectDesktopPrinter("127.0.0.1:" + std::to_string(LoopbackServer::closedPort()));
  };
  sender = start(2);
  ASSERT_TRUE(manager_->waitForEnd());
  EXPECT_EQ(manager_->failure, std::nullopt);
  EXPECT_EQ(newPages().size(), 2u);
}

TEST_F(PtpJobSenderTest, FailuresAndStopsEndTheJobOnce) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string failure;  // empty: any text
    size_t pages;
  } cases[] = {
      {"bare job reply", [] { fakeDesktopClient().setBareJobReply(true); }, "No job info in response", 0},
      {"page refused", [] { fakeDesktopClient().setPostStatus(500); }, "The page was refused (HTTP status 500)", 1},
      {"missing page image", [this] { manager_->missingPages = {2}; }, "No image", 1},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp is run again for each case to give a fresh settings file and mark a new start in the
    // fake's history; manager_ is the same object, so its counters are cleared by hand below.
    SetUp();
    manager_->ends = 0;
    manager_->failure.reset();
    manager_->missingPages.clear();
    c.arrange();
    start(3);
    ASSERT_TRUE(manager_->waitForEnd());
    settle();
    EXPECT_EQ(manager_->ends, 1);
    EXPECT_EQ(manager_->failure, c.failure);
    // A page refused or missing at the second page leaves just the first page posted; a bare job
    // reply fails before any page.
    EXPECT_EQ(newPages().size(), c.pages);
  }
}

TEST_F(PtpJobSenderTest, StopReportsOnceAndPostsNothingMore) {
  std::shared_ptr<PtpJobSender> sender;
  manager_->onRequest = [&](const TestPrintManager::Request& request) {
    // Stopping at the second request leaves one page posted and a single end with "Stopped".
    if (std::get<0>(request) == 2) sender->stop();
  };
  sender = start(3);
  ASSERT_TRUE(manager_->waitForEnd());
  settle();
  EXPECT_EQ(manager_->ends, 1);
  EXPECT_EQ(manager_->failure, "Stopped");
  EXPECT_EQ(newPages().size(), 1u);

  // Before the client has even answered.
  manager_->onRequest = nullptr;
  manager_->ends = 0;
  auto early = start(1);
  // The end is reported at once, before any reply; the settle below checks that a late reply adds
  // no second end.
  early->stop();
  EXPECT_EQ(manager_->ends, 1);
  settle();
  EXPECT_EQ(manager_->ends, 1);
}

TEST_F(PtpJobSenderTest, PrinterListComesBackWithItsUrl) {
  auto delegate = std::make_shared<RecordingDelegate>();
  provider_->startPtpPrinters(delegate, fakeDesktopClient().address());
  ASSERT_TRUE(delegate->waitForCalls());
  ASSERT_TRUE(delegate->ptpPrinters);
  EXPECT_EQ(delegate->ptpPrinters->children().size(), 2u);
  // The list URL is the client's address with the /printers path under http.
  EXPECT_EQ(delegate->ptpUrl, "http://" + fakeDesktopClient().address() + "/printers");

  // A client that is gone is an error, not a list.
  auto gone = std::make_shared<RecordingDelegate>();
  // Nothing listens on this port, so the fetch must end with an error line.
  provider_->startPtpPrinters(gone, "127.0.0.1:" + std::to_string(LoopbackServer::closedPort()));
  ASSERT_TRUE(gone->waitForCalls());
  EXPECT_TRUE(gone->calls[0].starts_with("Error: "));
}

}  // namespace
}  // namespace quorlane::test
