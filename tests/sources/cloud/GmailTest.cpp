// The Gmail client and screens against the fake Google service: labels,
// pages of messages assembled in list order, paging, an empty label, a
// message prepared for printing, and an attachment printed from Temp.

#include <gtest/gtest.h>

#include "CloudFixture.h"
#include "app/menu/MainMenuController.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "printing/providers/PDFPageProvider.h"
#include "screens/controls/TopbarGraphicButton.h"
#include "sources/cloud/GoogleSignInButton.h"
#include "sources/gmail/GMailController.h"
#include "sources/gmail/GmailDetailController.h"
#include "sources/gmail/GmailHelper.h"
#include "sources/mail/EmailMessageController.h"

namespace quorlane {
namespace {

// Reads a string field from a message object and gives an empty string when the key is missing, so
// a comparison against an absent "id" fails plainly instead of throwing.
std::string fieldOf(const nlohmann::json& object, const char* key) { return object.value(key, std::string()); }

class GmailTest : public CloudFixture {
 protected:
  // Every reply from the fake service is delayed by 10 ms, and the helper reached through shared()
  // starts with no page token, so the first list request carries none, which the first test
  // checks.
  GmailTest() {
    google->setMessageDelay(std::chrono::milliseconds(10));
    GmailHelper::shared()->setNextPageToken(std::nullopt);
  }
  // Undoes what the constructor and the tests set: the reply delay, any calls still running, and
  // the authorizer that one test installs directly without signing in.
  ~GmailTest() override {
    google->setMessageDelay(std::chrono::milliseconds(0));
    GmailHelper::gmailService().cancelAll();
    GmailHelper::gmailService().setAuthorizer(std::nullopt);
  }

  // Opens the Gmail row of the main menu and signs in on the page it shows.
  std::shared_ptr<GMailController> openSignedIn() {
    // On each failure the helper records an EXPECT failure and returns null, so every caller must
    // still ASSERT on the result before using it.
    auto menu = std::dynamic_pointer_cast<MainMenuController>(topNavigation()->topViewController());
    EXPECT_NE(menu, nullptr);
    if (!menu) return nullptr;
    menu->selectGmail();
    driver.advance(1);
    auto screen = top<GMailController>();
    EXPECT_NE(screen, nullptr);
    if (!screen) return nullptr;
    // The stand-in's answer page sends the browser back by script.
    signInWithGoogle(*screen->googleSignInButton(), test::FakeSignInPage::Way::Script);
    // Four labels are expected from the fake account; the tests use rows 0 to 3, with row 3 being
    // the empty label.
    EXPECT_TRUE(waitFor([&] { return screen->labelsList().size() == 4; }));
    return screen;
  }
  std::shared_ptr<GmailDetailController> openLabel(GMailController& screen, int row) {
    // The tap pushes the detail screen; advancing the driver by a second lets the push finish
    // before the top controller is read, which may still be null.
    driver.tap(*screen.tableView(), {0, row});
    driver.advance(1);
    return top<GmailDetailController>();
  }
};

TEST_F(GmailTest, LabelsAreSortedAndAPageKeepsTheListOrderDespiteShuffledReplies) {
  auto screen = openSignedIn();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->btnSignOut()->title(), std::optional<std::string>("Logged in as Ada"));
  auto& table = *screen->tableView();
  EXPECT_EQ(rowText(table, 0), localized("gmail.inbox"));
  EXPECT_EQ(rowText(table, 1), "Receipts");
  EXPECT_EQ(rowText(table, 2), "work");

  auto detail = openLabel(*screen, 0);
  ASSERT_NE(detail, nullptr);
  ASSERT_TRUE(waitFor([&] { return detail->messagesList().size() == 20; }));
  // The ids must come back as m1 to m20 in list order even though each message is fetched
  // separately with a delay, so the page is assembled by position, not by arrival.
  for (int n = 1; n <= 20; ++n) EXPECT_EQ(fieldOf(detail->messagesList()[size_t(n - 1)], "id"), "m" + std::to_string(n));
  EXPECT_EQ(rowText(*detail->tableView(), 0), "Sender 1 ");
  EXPECT_TRUE(queryParameter(google->requestsTo("/gmail/v1/users/me/messages").front(), "pageToken").empty());

  // Scrolled to its end, the list asks for the next page with the token.
  auto& list = *detail->tableView();
  // The offset is clamped at zero so that a list shorter than the view is not scrolled to a
  // negative offset.
  list.setContentOffset({0, std::max(0.0, list.contentHeight() - list.height())});
  detail->scrollViewDidScroll(list);
  // loadMoreStatus stays true while the next page is on its way and is the guard that keeps the
  // second scroll below from sending another request.
  EXPECT_TRUE(detail->loadMoreStatus());
  detail->scrollViewDidScroll(list);  // a second scroll while loading asks nothing more
  // 25 is the first page of 20 plus the 5 messages that the fake service puts on its second page.
  ASSERT_TRUE(waitFor([&] { return detail->messagesList().size() == 25; }));
  EXPECT_FALSE(detail->loadMoreStatus());
  auto lists = google->requestsTo("/gmail/v1/users/me/messages");
  size_t withToken = 0;
  for (const auto& request : lists) withToken += queryParameter(request, "pageToken") == "page-2";
  // Exactly one list request carries "page-2", which proves that the repeated scroll sent nothing
  // more.
  EXPECT_EQ(withToken, 1u);
}

TEST_F(GmailTest, AnotherLabelDropsThePageTokenAndAnEmptyLabelSaysSo) {
  auto& helper = *GmailHelper::shared();
  // This test calls the helper without any screen, so it sets the fake access token by hand in
  // place of signing in.
  GmailHelper::gmailService().setAuthorizer(std::string(test::FakeGoogle::kAccessToken));
  int pages = 0;
  int empty = 0;
  // Each observer only counts its notification; the waits below end on these counters.
  auto pageObserver = NotificationCenter::defaultCenter().addObserver(GmailHelper::kMessagesLoadFinished, nullptr,
                                                                      [&](const Notification&) { ++pages; });
  auto emptyObserver = NotificationCenter::defaultCenter().addObserver(GmailHelper::kNoMessages, nullptr,
                                                                       [&](const Notification&) { ++empty; });
  helper.loadMessagesListWithLabel(test::FakeGoogle::kInbox);
  ASSERT_TRUE(waitFor([&] { return pages == 1; }));
  EXPECT_EQ(helper.nextPageToken(), std::optional<std::string>("page-2"));
  // A copy is kept so the empty label can be shown to leave the helper's request list unchanged.
  auto requestArray = helper.requestArray();
  helper.loadMessagesListWithLabel(test::FakeGoogle::kEmptyLabel);
  ASSERT_TRUE(waitFor([&] { return empty == 1; }));
  EXPECT_EQ(helper.requestArray(), requestArray);  // kept as it was
  auto last = google->requestsTo("/gmail/v1/users/me/messages").back();
  // The helper still holds "page-2" from the inbox, yet the request for another label goes out
  // without it and with a page size of 20.
  EXPECT_EQ(queryParameter(last, "labelIds"), test::FakeGoogle::kEmptyLabel);
  EXPECT_TRUE(queryParameter(last, "pageToken").empty());
  EXPECT_EQ(queryParameter(last, "maxResults"), "20");
}

TEST_F(GmailTest, AnEmptyLabelShowsTheNoMessagesLine) {
  auto screen = openSignedIn();
  ASSERT_NE(screen, nullptr);
  auto detail = openLabel(*screen, 3);  // "zero"
  ASSERT_NE(detail, nullptr);
  // The empty label must attach the no-messages view, take the loading view off screen and turn
  // the network activity indicator off.
  ASSERT_TRUE(waitFor([&] { return detail->noMessagesView()->superview() != nullptr; }));
  EXPECT_EQ(detail->loadMessages()->superview(), nullptr);
  EXPECT_FALSE(ui::Application::shared().isNetworkActivityIndicatorVisible());
}

TEST_F(GmailTest, AMessageOpensFromItsHtmlPartAndItsPdfPrintsFromTemp) {
  auto screen = openSignedIn();
  ASSERT_NE(screen, nullptr);
  auto detail = openLabel(*screen, 0);
  ASSERT_NE(detail, nullptr);
  ASSERT_TRUE(waitFor([&] { return detail->messagesList().size() == 20; }));
  driver.tap(*detail->tableView(), {0, 0});
  driver.advance(1);
  auto message = top<EmailMessageController>();
  ASSERT_NE(message, nullptr);
  // The HTML part is used and the plain part is not, and the header block with the subject comes
  // before the body tag.
  ASSERT_TRUE(message->htmlData());
  std::string html(message->htmlData()->begin(), message->htmlData()->end());
  EXPECT_NE(html.find("html one"), std::string::npos);
  EXPECT_EQ(html.find("plain one"), std::string::npos);
  EXPECT_LT(html.find("Subject 1"), html.find("<body"));
  EXPECT_EQ(message->gmailMessageID(), "m1");
  ASSERT_EQ(message->gmailAttachArray().size(), 1u);
  EXPECT_EQ(message->gmailAttachArray()[0], (EmailMessageController::GmailAttachment{"att-1", "report.pdf"}));

  ASSERT_FALSE(message->btnAttach()->isHidden());
  // The attachment button shows an alert listing the attachments; answering it with "report.pdf"
  // prints that file, which is first saved as tempFile.pdf in Temp.
  driver.tap(message->btnAttach().get());
  ASSERT_TRUE(driver.answerAlert("report.pdf"));
  auto* preview = waitForPreview();
  ASSERT_NE(preview, nullptr);
  auto pdf = std::dynamic_pointer_cast<PDFPageProvider>(preview->pageProvider());
  ASSERT_NE(pdf, nullptr);
  EXPECT_EQ(pdf->url(), Paths::temp() / "tempFile.pdf");
}

TEST(GmailMessageTest, TheHeaderBlockGoesRightBeforeTheBodyEscaped) {
  // The header values carry an ampersand and a script tag so that the escaping can be checked.
  nlohmann::json part = {{"headers",
                          {{{"name", "From"}, {"value", "Tom & Jerry <tj@example.org>"}},
                           {{"name", "Subject"}, {"value", "<script>x</script>"}},
                           {{"name", "Date"}, {"value", "Tue, 1 Dec 2026 10:00:00 +0000 (UTC)"}}}}};
  auto prepared = [&](const std::string& html) {
    auto out = GmailDetailController::prepareHTML(Bytes(html.begin(), html.end()), part);
    return std::string(out.begin(), out.end());
  };
  auto inHead = prepared("<html><head></head><body>x</body></html>");
  // With a head element, the header div goes right after the closing head tag and ends with a rule
  // and a break just before the body; without a head, or with no HTML at all, the output starts
  // with the div.
  EXPECT_NE(inHead.find("</head><div"), std::string::npos);
  EXPECT_NE(inHead.find("<hr><br><body>"), std::string::npos);
  EXPECT_TRUE(prepared("<body>x</body>").starts_with("<div"));
  EXPECT_TRUE(prepared("plain text").starts_with("<div"));
  EXPECT_EQ(inHead.find("<script>"), std::string::npos);
  EXPECT_NE(inHead.find("&lt;script&gt;"), std::string::npos);
  // The expected text ends right after "Jerry " and before the closing div, so the bracketed
  // address does not show in the From line.
  EXPECT_NE(inHead.find("From: Tom &amp; Jerry </div>"), std::string::npos);

  // Index 1 of the cell texts is the date; with no headers at all, index 0 is an empty string
  // rather than a missing entry.
  auto texts = GmailDetailController::createLabelsForCell(part["headers"]);
  EXPECT_FALSE(texts[1].empty());  // the date with its zone comment parses
  EXPECT_EQ(GmailDetailController::createLabelsForCell(nlohmann::json::array())[0], "");
}

}  // namespace
}  // namespace quorlane
