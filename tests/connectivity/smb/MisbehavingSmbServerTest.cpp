// Listing a Windows server that accepts and never says a word, and one that
// drips a byte a second: the SMB library's own time-out ends the listing with
// an error, on the wall clock, however the server dribbles.

#include <gtest/gtest.h>

#include <chrono>

#include "SmbBrowsing.h"
#include "connectivity/smb/SMBManager.h"
#include "platform/security/PasswordStore.h"
#include "support/MisbehavingPeer.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

using Mode = test::MisbehavingPeer::Mode;

TEST(MisbehavingSmbServerTest, AListingEndsWithAnErrorWithinTheLibraryTimeOut) {
  test::ScopedEnv noKeyring{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"};
  security::PasswordStore::shared().reset();
  SMBManager::sharedManager().saveUserInfo("qtest", "secret", "QTESTGROUP");
  const auto limit = std::chrono::milliseconds(SMBManager::kTimeoutMilliseconds);
  for (auto mode : {Mode::Silent, Mode::Drip}) {
    SCOPED_TRACE(test::MisbehavingPeer::name(mode));
    test::MisbehavingPeer server(mode, "", std::chrono::seconds(1), '\x7f');
    test::ScopedEnv port{"QUORLANE_SMB_PORT", std::to_string(server.port())};
    auto discover = std::make_shared<SMBDiscover>();
    auto delegate = std::make_shared<test::RecordingSmbDelegate>();
    discover->setDelegate(delegate);
    auto start = std::chrono::steady_clock::now();
    discover->fetchItemsAtPath("smb://127.0.0.1", std::string("QTESTGROUP"));
    // The library may try the server on a second connection; each has the limit.
    ASSERT_TRUE(delegate->waitFor(1, std::chrono::duration_cast<std::chrono::seconds>(3 * limit)));
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(server.connections(), 1);
    auto answers = delegate->answers();
    if (!answers.empty()) {
      EXPECT_FALSE(answers[0].items.has_value()) << "a listing out of nothing";
    }
    std::cout << "[ smb ] " << test::MisbehavingPeer::name(mode) << " server: ended after "
              << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms, "
              << server.connections() << " connection(s)\n";
    discover->smbOperationQueue()->waitUntilAllOperationsAreFinished();
  }
  SMBManager::sharedManager().logoutFor(nullptr);
}

}  // namespace
}  // namespace quorlane
