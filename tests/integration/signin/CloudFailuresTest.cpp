// What a user meets when a cloud service fails, in the whole program:
// `quorlane --headless --script S` signs in on each stand-in and taps a file
// whose downloads the service first refuses, then lets stall past the idle
// limit. Each failure closes "Loading..." and is told once, with the
// service's words; a Cancel while the download runs is the end of it; the
// file opens once the service answers. OneDrive tells a listing that fails,
// at the root and in a folder. A file picked in iCloud Drive counts as opened
// when it is picked: a document opened right after it stays.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "ScriptedCloudRun.h"
#include "support/TestDocuments.h"

namespace quorlane {
namespace {

using namespace std::chrono_literals;
using Fault = test::DownloadFaults::Fault;

constexpr const char* kTimedOut = "The request timed out.";
// The stand-ins' answers come at once; a stall is silent for longer than this.
constexpr const char* kIdleSeconds = "3";

enum class Service { Drive, Dropbox, OneDrive };

struct Source {
  const char* name;
  Service service;
  // The lines that open the screen from the cloud menu and sign in.
  std::string open;
  // The file tapped, and how its stand-in names it and the slow file that
  // is cancelled.
  std::string file;
  std::string key;
  std::string slowKey;
  // How often the program asks for one download before it gives up.
  int tries;
  std::string refusalTitle;
  std::string refusalMessage;
  std::string stallTitle;
  std::string ok;
};

const Source kSources[] = {
    {"Drive", Service::Drive,
     "tap \"Google Drive\"\nwait 1\ntap \"Sign in with Google\"\nawait \"Logged in as Ada\" 90\n", "Report.pdf",
     "file-pdf", "file-slow", 3, "Error", "Backend Error", "Error", "Ok"},
    {"Dropbox", Service::Dropbox, "tap \"Dropbox\"\nwait 1\ntap \"Log in\"\nawait \"Log out\" 90\n", "Report.PDF",
     "/report.pdf", "/slow.pdf", 1, "Route error", "Invalid path: not_found", "Network error", "OK"},
    {"OneDrive", Service::OneDrive, "tap \"OneDrive\"\nwait 1\nawait \"Log in\" 30\ntap \"Log in\"\nawait \"Log out\" 90\n",
     "Report.pdf", "file.a2", "file.a4", 1, "Error", "The service is not available.", "Error", "OK"},
};

void PrintTo(const Source& source, std::ostream* out) { *out << source.name; }

std::string failingDownloadScript(const Source& source) {
  const std::string tap = "tap \"" + source.file + "\"\n";
  const std::string ok = "answer \"" + source.ok + "\"\n";
  auto text = [](const std::string& command, const std::string& text, const std::string& rest = "") {
    return command + " \"" + text + "\"" + rest + "\n";
  };
  return "tap \"Cloud services\"\nwait 1\n" + source.open + text("await", source.file, " 30") +
         "# Cancelled while it runs: nothing follows.\n" +  //
         "tap \"Slow.pdf\"\nawait \"Loading...\" 10\nanswer \"Cancel\"\n" +
         "# Refused: told once, and the list answers at once.\n" + tap +  //
         text("await", source.refusalMessage, " 60") + text("expect", source.refusalTitle) +
         "expect-no \"Loading...\"\n" + ok + text("expect-no", source.refusalMessage) +
         "# Stalled past the idle limit: told the same way.\n" + tap +  //
         text("await", kTimedOut, " 60") + text("expect", source.stallTitle) + "expect-no \"Loading...\"\n" + ok +
         text("expect-no", kTimedOut) + "expect-no \"Selected: 1 / 1\"\n" +
         "# The service answers again: the file opens.\n" + tap + "await \"Selected: 1 / 1\" 60\n";
}

class CloudFailures : public test::ScriptedCloudRun, public ::testing::WithParamInterface<Source> {
 protected:
  test::DownloadFaults& faultsOf(Service service) {
    switch (service) {
      case Service::Drive: return google->downloadFaults();
      case Service::Dropbox: return dropbox->downloadFaults();
      case Service::OneDrive: break;
    }
    return onedrive->downloadFaults();
  }

  // The requests that fetched the file the stand-in names `key`.
  size_t downloadsOf(Service service, const std::string& key) {
    auto all = service == Service::Drive     ? google->requests()
               : service == Service::Dropbox ? dropbox->requests()
                                             : onedrive->requests();
    return std::count_if(all.begin(), all.end(), [&](const test::FakeHttpRequest& request) {
      switch (service) {
        case Service::Drive: return request.path() == "/drive/v3/files/" + key;
        case Service::Dropbox:
          return request.path() == "/2/files/download" &&
                 request.header("Dropbox-API-Arg").value_or("").find(key) != std::string::npos;
        case Service::OneDrive: break;
      }
      return request.path() == "/storage/" + key;
    });
  }

  test::ScopedEnv idle{"QUORLANE_HTTP_IDLE_SECONDS", kIdleSeconds};
};

TEST_P(CloudFailures, AFailedDownloadIsToldOnceAndTheFileOpensOnceTheServiceAnswers) {
  const Source& source = GetParam();
  dropbox->signInPage().setWay(test::FakeSignInPage::Way::Script);
  faultsOf(source.service).set(source.slowKey, {Fault::Stall});
  // Dropbox's refusal is the stand-in's own 409 for a path it does not know.
  std::vector<Fault> faults(size_t(source.tries), Fault::Refused);
  faults.insert(faults.end(), size_t(source.tries), Fault::Stall);
  faultsOf(source.service).set(source.key, faults);

  std::string log;
  ASSERT_EQ(runScript(failingDownloadScript(source), 300s, log), 0) << log;
  // Each try of the refused and of the stalled download, and the one that opened.
  EXPECT_EQ(downloadsOf(source.service, source.key), size_t(1 + 2 * source.tries));
}

INSTANTIATE_TEST_SUITE_P(EachSource, CloudFailures, ::testing::ValuesIn(kSources),
                         [](const auto& info) { return std::string(info.param.name); });

constexpr const char* kOneDriveListingsScript = R"(tap "Cloud services"
wait 1
tap "OneDrive"
wait 1
await "Log in" 30
tap "Log in"
# The root's listing after the sign-in fails.
await "The service is not available." 90
expect "Error"
answer "OK"
expect-no "The service is not available."
expect "Log out"
expect-no "Report.pdf"
# Signed in anew, the root lists; a folder whose listing fails is told too.
tap "Log out"
await "Log in" 10
tap "Log in"
await "Report.pdf" 90
tap "Documents"
await "The service is not available." 60
expect "Back"
answer "OK"
expect-no "The service is not available."
tap "Back"
await "Report.pdf" 30
tap "Documents"
await "Inner.pdf" 30
)";

using OneDriveListings = test::ScriptedCloudRun;

TEST_F(OneDriveListings, ARootOrFolderListingThatFailsIsTold) {
  // Each listing is tried three times before it fails.
  const std::vector<Fault> refused(3, Fault::Refused);
  onedrive->listingFaults().set("/me/skydrive/files", refused);
  onedrive->listingFaults().set("/folder.a1/files", refused);
  std::string log;
  ASSERT_EQ(runScript(kOneDriveListingsScript, 300s, log), 0) << log;
  auto requests = onedrive->requests();
  auto listings = [&](const std::string& path) {
    return std::count_if(requests.begin(), requests.end(), [&](const auto& request) { return request.path() == path; });
  };
  // The root: three refused tries, then after the second sign-in and after Back.
  EXPECT_EQ(listings("/me/skydrive/files"), 5);
  // The folder: three refused tries, then the second visit.
  EXPECT_EQ(listings("/folder.a1/files"), 4);
}

// The picked text opens at once when its time comes; the PDF opened from the
// Shared list is read on a worker first.
constexpr const char* kPickThenOpenScript = R"(tap "Cloud services"
wait 1
tap "iCloud Drive"
wait 1
tap "Select a file to print"
wait 1
# Picked, and at once another document opened from the Shared list.
tap "picked.txt"
tap "titlebar_back_button"
wait 1
tap "titlebar_back_button"
tap "Shared"
tap "three.pdf"
await "Selected: 3 / 3" 60
wait 3
expect "Selected: 3 / 3"
expect-no "Selected: 1 / 1"
)";

using PickedInICloud = test::ScriptedCloudRun;

TEST_F(PickedInICloud, ADocumentOpenedRightAfterThePickStaysOpen) {
  const auto picker = folder.path() / "picker";
  const auto shared = folder.path() / "group" / "SharedItems";
  std::filesystem::create_directories(picker);
  std::filesystem::create_directories(shared);
  test::writeFile(picker / "picked.txt", "Picked in the file picker");
  ASSERT_TRUE(test::writeBarsPdf(shared / "three.pdf", 3));
  test::ScopedEnv pickerFolder{"QUORLANE_PICKER_FOLDER", picker.string()};
  std::string log;
  ASSERT_EQ(runScript(kPickThenOpenScript, 120s, log), 0) << log;
  // The picked copy was let go, and the user's own file stays.
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "Documents" / "Inbox" / "picked.txt"));
  EXPECT_TRUE(std::filesystem::exists(picker / "picked.txt"));
}

}  // namespace
}  // namespace quorlane
