// Gmail as a user meets it when the service goes wrong: `quorlane
// --headless --script S` signs in from the first screen on the stand-in,
// whose troubled labels and attachments fail, stall or are no documents.
// Every failure is told once and lets go of the screen, what did arrive
// shows, a list asks for more only while there is more, a refused
// attachment is named as the mail lists it, and leaving the message screen
// stops its download.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "integration/signin/ScriptedCloudRun.h"

namespace quorlane {
namespace {

using namespace std::chrono_literals;

constexpr const char* kSignIn = R"(tap "Gmail"
wait 1
tap "Sign in with Google"
await "Short" 90
)";

// The helper's error alert: its text alone, its one button "Ok".
std::string toldOnce(const std::string& text) {
  return "await \"" + text + "\" 30\nanswer \"Ok\"\nwait 1\nexpect-no \"" + text + "\"\nexpect-no \"Loading...\"\n";
}

class GmailScriptedRun : public test::ScriptedCloudRun {
 protected:
  void SetUp() override {
    ScriptedCloudRun::SetUp();
    if (IsSkipped()) return;
    google->addTroubledLabels();
  }

  // The list requests of `label` (and `pageToken`, when given).
  size_t listRequests(const std::string& label, const std::string& pageToken = "") {
    auto lists = google->requestsTo("/gmail/v1/users/me/messages");
    return std::count_if(lists.begin(), lists.end(), [&](const test::FakeHttpRequest& request) {
      return request.path() == "/gmail/v1/users/me/messages" && test::queryParameter(request, "labelIds") == label &&
             (pageToken.empty() || test::queryParameter(request, "pageToken") == pageToken);
    });
  }
  size_t requestsTo(const std::string& path) { return google->requestsTo(path).size(); }
};

// A list that fails, a page one of whose messages fails, a label of one
// page scrolled to its end, and a next page that fails: each failure is
// told once, the loading line goes, the messages that came show, and the
// screen works afterwards (the label opened again, a later scroll).
TEST_F(GmailScriptedRun, FailedListsAreToldOnceAndAListAsksForMoreOnlyWhileThereIsMore) {
  const std::string script = std::string(kSignIn) +
                             "tap \"Failing\"\n" + toldOnce("Backend Error") +
                             "tap \"titlebar_back_button\"\nwait 1\n"
                             "tap \"Failing\"\nawait \"Subject 3\" 30\n"
                             "tap \"titlebar_back_button\"\nwait 1\n"
                             "tap \"Partial\"\n" + toldOnce("Not Found") +
                             "expect \"Subject 2\"\nexpect \"Scans\"\nexpect \"Subject 3\"\n"
                             "tap \"titlebar_back_button\"\nwait 1\n"
                             "tap \"Short\"\nawait \"Subject 2\" 30\n"
                             "drag \"Subject 4\" 0 -3000\nwait 2\ndrag \"Subject 12\" 0 -3000\nwait 2\n"
                             "expect \"Subject 14\"\nexpect-no \"Loading...\"\n"
                             "tap \"titlebar_back_button\"\nwait 1\n"
                             "tap \"Pages\"\nawait \"Subject 4\" 30\n"
                             "drag \"Subject 4\" 0 -3000\nwait 2\n" + toldOnce("Backend Error") +
                             // Back up a little and down to the end again: the page
                             // comes below the rows, the next drag shows it.
                             "drag \"Subject 18\" 0 200\nwait 2\ndrag \"Subject 12\" 0 -3000\nwait 2\n"
                             "drag \"Subject 18\" 0 -3000\nwait 2\nawait \"Subject 25\" 30\n";
  std::string log;
  ASSERT_EQ(runScript(script, 300s, log), 0) << log;

  // The failed list was sent with its retries, and once more when the
  // label was opened again.
  EXPECT_EQ(listRequests("Label_Failing"), 4u);
  // The missing message was asked for (with no retry of a 404), the others came.
  EXPECT_EQ(requestsTo("/gmail/v1/users/me/messages/m99"), 1u);
  EXPECT_EQ(requestsTo("/gmail/v1/users/me/messages/scan"), 1u);
  // One page, asked for once, however often the list reached its end.
  EXPECT_EQ(listRequests("Label_Short"), 1u);
  // The next page: refused three times, then asked for by the later scroll.
  EXPECT_EQ(listRequests("Label_Pages", "page-broken"), 4u);
}

// The attachments of one mail: one that is no PDF and one that is no Word
// document are refused by the names the mail gives them; one refused by
// the service and one that stalls past the idle limit are told once, and
// the next pick works. Back while a download is on its way stops it: the
// stalled one picked again later is told once, not twice.
TEST_F(GmailScriptedRun, AttachmentsAreNamedAsTheMailListsThemAndAFailedOrLeftDownloadLetsGo) {
  google->setSlowBody(4s);
  test::ScopedEnv idle("QUORLANE_HTTP_IDLE_SECONDS", "2");
  const auto pick = [](const std::string& name) { return "tap \"Attachments\"\nanswer \"" + name + "\"\n"; };
  const std::string refused = "await \"Error\" 90\nanswer \"OK\"\nwait 1\n";
  const std::string script = std::string(kSignIn) + "tap \"Partial\"\n" + toldOnce("Not Found") +
                             "tap \"Scans\"\nwait 1\n" + pick("Scan of contract.pdf") + refused +
                             pick("Minutes.docx") + refused + pick("Broken.pdf") + toldOnce("Backend Error") +
                             pick("Stalled.pdf") + "tap \"titlebar_back_button\"\nwait 1\ntap \"Scans\"\nwait 1\n" +
                             pick("Stalled.pdf") + toldOnce("The request timed out.") + pick("report.pdf") +
                             "await \"Selected: 1 / 1\" 30\n";
  std::string log;
  ASSERT_EQ(runScript(script, 300s, log), 0) << log;

  EXPECT_NE(log.find("Cannot open Scan of contract.pdf\n"), std::string::npos) << log;
  EXPECT_NE(log.find("\"Minutes.docx\" cannot be read as a document"), std::string::npos) << log;
  EXPECT_EQ(log.find("Alert error: Cannot open tempFile"), std::string::npos) << log;
  // Refused: one request and its two retries. Stalled: the one left after
  // its first try, then one timed out three times.
  EXPECT_EQ(requestsTo("/gmail/v1/users/me/messages/scan/attachments/att-broken"), 3u);
  EXPECT_EQ(requestsTo("/gmail/v1/users/me/messages/scan/attachments/att-stall"), 4u);
  EXPECT_EQ(requestsTo("/gmail/v1/users/me/messages/scan/attachments/att-1"), 1u);
}

}  // namespace
}  // namespace quorlane
