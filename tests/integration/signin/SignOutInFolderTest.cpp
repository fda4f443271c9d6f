// Signing out of a cloud screen while inside a folder, in the whole program:
// `quorlane --headless --script S` signs in to Google Drive, Dropbox and
// OneDrive on the stand-ins' pages, walks into a folder of each and signs
// out there. The screen goes back to the root with nothing listed, not even
// the back row, and no listing leaves without the account's token.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "ScriptedCloudRun.h"

namespace quorlane {
namespace {

using namespace std::chrono_literals;

constexpr const char* kSignOutScript = R"(# Google Drive: into Work, signed out there.
tap "Cloud services"
wait 1
tap "Google Drive"
wait 1
tap "Sign in with Google"
await "Logged in as Ada" 90
await "Work" 30
tap "Work"
await "Inner.pdf" 30
expect "Back"
tap "Logged in as Ada"
await "Sign in with Google" 10
wait 1
expect-no "Inner.pdf"
expect-no "Back"
tap "titlebar_back_button"
wait 1
# Dropbox: into Photos, logged out there.
tap "Dropbox"
wait 1
tap "Log in"
await "Log out" 90
await "Photos" 30
tap "Photos"
await "Inner.pdf" 30
expect "Back"
tap "Log out"
await "Log in" 10
wait 1
expect-no "Inner.pdf"
expect-no "Back"
tap "titlebar_back_button"
wait 1
# OneDrive: into Documents, logged out there.
tap "OneDrive"
wait 1
await "Log in" 30
tap "Log in"
await "Log out" 90
await "Documents" 30
tap "Documents"
await "Inner.pdf" 30
expect "Back"
tap "Log out"
await "Log in" 10
wait 1
expect-no "Inner.pdf"
expect-no "Back"
)";

// The listing requests among `requests` (those `isListing` picks): every one
// carries the account's token, and the last is that of the folder signed
// out in (`folder` in its path or body).
void expectListedOnlySignedIn(const std::vector<test::FakeHttpRequest>& all,
                              const std::function<bool(const test::FakeHttpRequest&)>& isListing,
                              const std::string& token, const std::string& folder, const std::string& service) {
  std::vector<test::FakeHttpRequest> listings;
  std::copy_if(all.begin(), all.end(), std::back_inserter(listings), isListing);
  ASSERT_FALSE(listings.empty()) << service;
  for (const auto& request : listings) {
    EXPECT_EQ(request.header("Authorization"), "Bearer " + token) << service << " " << request.target;
  }
  const auto& last = listings.back();
  EXPECT_NE((last.target + last.body).find(folder), std::string::npos)
      << service << ": listed after the sign-out: " << last.target << " " << last.body;
}

using SignOutInFolder = test::ScriptedCloudRun;

TEST_F(SignOutInFolder, EachCloudScreenGoesBackToAnEmptyRootAndListsNothingMore) {
  dropbox->signInPage().setWay(test::FakeSignInPage::Way::Script);
  std::string log;
  ASSERT_EQ(runScript(kSignOutScript, 300s, log), 0) << log;

  expectListedOnlySignedIn(
      google->requests(), [](const auto& request) { return request.path() == "/drive/v3/files"; },
      test::FakeGoogle::kAccessToken, test::FakeGoogle::kFolderId, "Drive");
  expectListedOnlySignedIn(
      dropbox->requests(), [](const auto& request) { return request.path() == "/2/files/list_folder"; },
      test::FakeDropbox::kAccessToken, "/photos", "Dropbox");
  expectListedOnlySignedIn(
      onedrive->requests(), [](const auto& request) { return request.path().ends_with("/files"); },
      test::FakeOneDrive::kAccessToken, "folder.a1", "OneDrive");
}

}  // namespace
}  // namespace quorlane
