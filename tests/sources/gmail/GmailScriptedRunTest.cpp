// Gmail as a user meets it when the service goes wrong: `quorlane
// --headless --script S` signs in from the first screen on the stand-in,
// whose troubled labels and attachments fail, stall or are no documents.
// Every failure is told once and lets go of the screen, what did arrive
// shows, a list asks for more only while there is more, a refused
// attachment is named as the mail lists it, and leaving the message screen
// stops its download.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "integration/signin/ScriptedCloudRun.h"
#include "support/TestDocuments.h"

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
  // One case: a fresh run from the sign-in on, its own log and request log.
  std::optional<int> runCase(const std::string& steps, std::string& log) {
    google->clearRequests();
    std::filesystem::remove(folder.path() / "quorlane.log");
    return runScript(kSignIn + steps, 120s, log);
  }
};

// A list that fails, a page one of whose messages fails, a label of one
// page scrolled to its end, and a next page that fails: each failure is
// told once, the loading line goes, the messages that came show, and the
// screen works afterwards (the label opened again, a later scroll). Each
// case also says how often the service was asked.
TEST_F(GmailScriptedRun, FailedListsAreToldOnceAndAListAsksForMoreOnlyWhileThereIsMore) {
  // To the end of the list, and again after backing up a little: a page
  // that comes shows below the rows, where the loading line was; a drag
  // then brings up its last row. The service may answer after the drags.
  const std::string toEnd = "drag \"Subject 4\" 0 -3000\nwait 2\n";
  const std::string toEndAgain = "drag \"Subject 18\" 0 200\nwait 2\ndrag \"Subject 12\" 0 -3000\nwait 2\n"
                                 "drag \"Subject 18\" 0 -3000\nwait 2\nawait \"Subject 21\" 30\n"
                                 "drag \"Subject 21\" 0 -3000\nwait 2\n";
  const struct {
    const char* name;
    std::string steps;
    std::string label;
    std::string pageToken;
    size_t lists;
  } cases[] = {
      // One request and its two retries; the label opened again lists it.
      {"failing list", "tap \"Failing\"\n" + toldOnce("Backend Error") +
                           "tap \"titlebar_back_button\"\nwait 1\ntap \"Failing\"\nawait \"Subject 3\" 30\n",
       "Label_Failing", "", 4},
      {"a message not found", "tap \"Partial\"\n" + toldOnce("Not Found") +
                                  "expect \"Subject 2\"\nexpect \"Scans\"\nexpect \"Subject 3\"\n",
       "Label_Partial", "", 1},
      {"one page", "tap \"Short\"\nawait \"Subject 2\" 30\n" + toEnd + "drag \"Subject 12\" 0 -3000\nwait 2\n" +
                       "expect \"Subject 14\"\nexpect-no \"Loading...\"\n",
       "Label_Short", "", 1},
      // Refused three times, then asked for again by the later scroll.
      {"failing next page", "tap \"Pages\"\nawait \"Subject 4\" 30\n" + toEnd + toldOnce("Backend Error") +
                                toEndAgain + "await \"Subject 25\" 30\n",
       "Label_Pages", "page-broken", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string log;
    EXPECT_EQ(runCase(c.steps, log), 0) << log;
    EXPECT_EQ(listRequests(c.label, c.pageToken), c.lists);
  }
}

// The attachments of one mail: one that is no PDF and one that is no Word
// document are refused by the names the mail gives them; one refused by
// the service and one that stalls past the idle limit are told once, and
// the next pick opens; Back while a download is on its way stops it, so
// the same attachment picked again later is told once, not twice.
TEST_F(GmailScriptedRun, AttachmentsAreNamedAsTheMailListsThemAndAFailedOrLeftDownloadLetsGo) {
  google->setSlowBodyStalls(true);
  test::ScopedEnv idle("QUORLANE_HTTP_IDLE_SECONDS", "2");
  const auto pick = [](const std::string& name) { return "tap \"Attachments\"\nanswer \"" + name + "\"\n"; };
  const std::string refused = "await \"Error\" 90\nanswer \"OK\"\nwait 1\n";
  const std::string thenOpens = pick("report.pdf") + "await \"Selected: 1 / 1\" 30\n";
  const struct {
    const char* name;
    std::string steps;
    std::string logged;  // what the user was told, as the log has it
    std::string attachment;
    size_t requests;  // of that attachment
    // Back may come before the first try of a download left reached the
    // service: then it was asked one time fewer.
    bool leftAtOnce = false;
  } cases[] = {
      {"no PDF", pick("Scan of contract.pdf") + refused, "Alert error: Cannot open Scan of contract.pdf\n", "att-scan",
       1},
      {"no Word document", pick("Minutes.docx") + refused, "\"Minutes.docx\" cannot be read as a document",
       "att-minutes", 1},
      // One request and its two retries.
      {"refused", pick("Broken.pdf") + toldOnce("Backend Error") + thenOpens,
       "loadMessageAttachment: An error occurred: Backend Error", "att-broken", 3},
      {"stalled", pick("Stalled.pdf") + toldOnce("The request timed out.") + thenOpens,
       "loadMessageAttachment: An error occurred: The request timed out.", "att-stall", 3},
      // The one left stops after its first try.
      {"left while on its way",
       pick("Stalled.pdf") + "tap \"titlebar_back_button\"\nwait 1\ntap \"Scans\"\nwait 1\n" + pick("Stalled.pdf") +
           toldOnce("The request timed out.") + thenOpens,
       "loadMessageAttachment: An error occurred: The request timed out.", "att-stall", 4, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string log;
    EXPECT_EQ(runCase("tap \"Scanned\"\nawait \"Scans\" 30\ntap \"Scans\"\nwait 1\n" + c.steps, log), 0) << log;
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    // The copy's name is never what the user reads.
    EXPECT_EQ(log.find("Alert error: Cannot open tempFile"), std::string::npos) << log;
    EXPECT_EQ(log.find("\"tempFile."), std::string::npos) << log;
    const size_t asked = requestsTo("/gmail/v1/users/me/messages/scan/attachments/" + c.attachment);
    EXPECT_LE(asked, c.requests);
    EXPECT_GE(asked, c.leftAtOnce ? c.requests - 1 : c.requests);
  }
}

// On the tablet, Sign out while a label's mail shows beside the labels:
// the mail goes with the account, so none of it opens afterwards.
TEST_F(GmailScriptedRun, SigningOutOnTheTabletEmptiesTheDetailColumn) {
  tablet = true;
  std::string log;
  EXPECT_EQ(runCase("tap \"Scanned\"\nawait \"Scans\" 30\n"
                    "tap \"Logged in as Ada\"\nwait 1\nexpect \"Sign in with Google\"\nexpect-no \"Scans\"\n",
                    log),
            0)
      << log;
}

// What Print of a shown mail made, held open the moment it appears during a
// run: the preview removes it as the program ends.
class PrintedPage {
 public:
  explicit PrintedPage(std::filesystem::path file)
      : file_(std::move(file)), watcher_([this] {
          while (!stop_ && fd_ < 0) {
            fd_ = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
            std::this_thread::sleep_for(5ms);
          }
        }) {}
  ~PrintedPage() {
    stop_ = true;
    watcher_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  // The page's text; empty when none was made.
  std::string text() {
    stop_ = true;
    watcher_.join();
    watcher_ = std::thread([] {});
    return fd_ < 0 ? std::string() : test::pdfText("/proc/self/fd/" + std::to_string(fd_));
  }

 private:
  std::filesystem::path file_;
  std::atomic<bool> stop_ = false;
  int fd_ = -1;
  std::thread watcher_;
};

// A page one level deeper than an alternative shows and prints its text,
// its PDF stays an attachment; a plain text shows and prints as written,
// line by line, its angle brackets and addresses included.
TEST_F(GmailScriptedRun, MailShowsAndPrintsItsTextWhateverItsStructure) {
  const struct {
    const char* subject;
    std::string shown;  // waited for once the mail opens
    std::vector<std::string> printed;
  } cases[] = {
      {"Deep structure", "await \"Deep words\" 30\ntap \"Attachments\"\nexpect \"deep.pdf\"\nanswer \"Cancel\"\n",
       {"Deep words in HTML"}},
      {"Plain lines", "wait 2\n", {"Line one to <someone@example.org>\nLine two & <more>"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.subject);
    PrintedPage printed(folder.path() / "Documents" / "Temp" / "tempFile.pdf");
    std::string log;
    EXPECT_EQ(runCase("tap \"Structures\"\nawait \"" + std::string(c.subject) + "\" 30\ntap \"" + c.subject + "\"\n" +
                          c.shown + "tap \"Print\"\nawait \"Selected: 1 / 1\" 60\n",
                      log),
              0)
        << log;
    const std::string text = printed.text();
    for (const auto& words : c.printed) EXPECT_NE(text.find(words), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace quorlane
