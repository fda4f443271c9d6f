// A real smbd whose printer shares carry names no server should send:
// control characters, bidirectional overrides and marks, a 1,000-character
// name. The share screen shows each cleaned and cut to fit its cell, while
// the share is still reached under its own name.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "connectivity/discovery/SMBDiscover.h"
#include "connectivity/smb/SMBManager.h"
#include "integration/support/PeerProcess.h"
#include "integration/support/SmbWarmUp.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/net/PeerText.h"
#include "platform/security/PasswordStore.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "screens/containers/CustomNavigationController.h"
#include "screens/printers/PrinterScreensFixture.h"
#include "screens/printers/SetupPrinterController.h"
#include "screens/printers/WindowsSMBController.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

constexpr const char* kUser = "qtest";
constexpr const char* kPassword = "pa ss-1";
constexpr const char* kServer = "smb://127.0.0.1";

// The names written to the server's names file; they are matched against the listed items later to
// count how many came back. As a function-local static, it is built on first use, even from
// namesFile during static initialisation.
const std::vector<std::string>& hostileNames() {
  static const std::vector<std::string> names{
      "ctl\x01\x07\x1b" "x",
      "rtl\xE2\x80\xAE" "fdp.exe",
      "\xE2\x80\x8F" "mark",
      std::string(1000, 'L'),  // (the listing protocol carries 13 bytes at most: never listed)
  };
  return names;
}

// The names file smbd.sh reads, written before the server starts.
std::string namesFile() {
  // Built on the first call only. The pid in the file name gives each test process its own file,
  // and every later call returns this same path.
  static const std::string path = [] {
    auto file = std::filesystem::temp_directory_path() / ("quorlane-hostile-shares-" + std::to_string(::getpid()));
    std::ofstream out(file);
    for (const auto& name : hostileNames()) out << name << '\n';
    return file.string();
  }();
  return path;
}

// Runs at static initialisation, so the names file is written before smbd.sh is given its path as
// the third argument.
test::PeerEnvironment* const smbServer = test::PeerEnvironment::add("smbd.sh", {kUser, kPassword, namesFile()});

// True for any byte below 0x20 or 0x7F, or for any of the listed multibyte sequences found
// anywhere in the text. Other bytes of 0x80 and above count only as part of those sequences, so
// other UTF-8 text passes.
bool hasControls(const std::string& text) {
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) return true;
  }
  for (const char* bidi : {"\xE2\x80\x8E", "\xE2\x80\x8F", "\xE2\x80\xAA", "\xE2\x80\xAB", "\xE2\x80\xAC",
                           "\xE2\x80\xAD", "\xE2\x80\xAE", "\xE2\x81\xA6", "\xE2\x81\xA7", "\xE2\x81\xA8",
                           "\xE2\x81\xA9"}) {
    if (text.find(bidi) != std::string::npos) return true;
  }
  return false;
}

class HostileNamesTest : public PrinterScreensFixture {
 protected:
  // Skips only when the peer is missing and reported as not installed; any other start failure
  // fails the test. The store is reset and the server warmed up before this user's login is saved.
  void SetUp() override {
    server = smbServer->peer();
    if (!server && smbServer->notInstalled()) GTEST_SKIP() << smbServer->error();
    ASSERT_NE(server, nullptr) << smbServer->error();
    port = std::make_unique<test::ScopedEnv>("QUORLANE_SMB_PORT", std::to_string(server->port()));
    security::PasswordStore::shared().reset();
    ASSERT_TRUE(test::smbServerWarmedUp(kServer, kUser, kPassword, "QTESTGROUP"));
    SMBManager::sharedManager().saveUserInfo(kUser, kPassword, "QTESTGROUP");
  }
  // Waits for queued SMB operations before logging out, so none runs after the login is cleared.
  void TearDown() override {
    if (level) level->discover()->smbOperationQueue()->waitUntilAllOperationsAreFinished();
    SMBManager::sharedManager().logoutFor(nullptr);
    std::filesystem::remove(namesFile());
  }

  test::PeerProcess* server = nullptr;
  std::unique_ptr<test::ScopedEnv> port;
  std::shared_ptr<WindowsSMBController> level;
  // As a member, it is set when the fixture is constructed, before SetUp resets the password
  // store, and restored after TearDown.
  test::ScopedEnv noKeyring{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"};
};

TEST_F(HostileNamesTest, TheShareScreenShowsOddNamesCleanedAndCutToTheirCell) {
  auto navigation = std::make_shared<CustomNavigationController>(std::make_shared<SetupPrinterController>());
  showAsRoot(navigation);
  level = std::make_shared<WindowsSMBController>();
  level->setPath(kServer);
  level->setWorkgroup("QTESTGROUP");
  level->setIsPrinterController(true);
  navigation->pushViewController(level, false);
  // Waits, with a limit of 20, for the listing to fill itemArray, then runs until idle so the
  // table has its rows.
  ASSERT_TRUE(driver.waitFor([&] { return !level->itemArray().empty(); }, 20));
  driver.runUntilIdle();

  size_t hostile = 0;
  auto& table = *level->tableView();
  // Each row is paired with the item at the same index, so the table and itemArray must keep the
  // same order.
  for (int row = 0; row < table.numberOfRowsInSection(0); ++row) {
    auto cell = table.cellForRowAtIndexPath({0, row});
    ASSERT_NE(cell, nullptr);
    const auto& item = level->itemArray().at(size_t(row));
    const std::string shown = cell->textLabel()->text();
    SCOPED_TRACE(shown);
    EXPECT_FALSE(hasControls(shown));
    EXPECT_FALSE(hasControls(cell->detailTextLabel() ? cell->detailTextLabel()->text() : std::string()));
    // The label must equal clean(name) exactly, so the cell changes the name in no other way.
    EXPECT_EQ(shown, net::PeerText::clean(item.name()));
    EXPECT_LE(shown.size(), net::PeerText::kMaxBytes);
    // The label stays inside its cell whatever the name's length.
    EXPECT_LE(cell->textLabel()->frame().origin.x + cell->textLabel()->frame().size.width, cell->frame().size.width);
    // Counts rows whose raw name equals one of the written names; a name the listing altered or
    // left out is not counted.
    bool isHostile = std::find(hostileNames().begin(), hostileNames().end(), item.name()) != hostileNames().end();
    hostile += isHostile;
    // The ellipsis takes 3 bytes in UTF-8, and those count toward the kMaxBytes cap checked above.
    if (item.name().size() > net::PeerText::kMaxBytes) {
      EXPECT_TRUE(shown.ends_with("\u2026"));
    }
    // The raw sequence is already ruled out above; here a visible tag must stand in its place.
    if (item.name().find("\xE2\x80\xAE") != std::string::npos) {
      EXPECT_NE(shown.find("<U+202E>"), std::string::npos);
    }
    // The share is reached under the name the server gave it.
    EXPECT_EQ(item.path(), std::string(kServer) + "/" + item.name());
  }
  // Of the 4 names written, the 1,000-character one is never listed, so at least 2 of the other 3
  // must appear.
  EXPECT_GE(hostile, 2u) << "smbd listed too few of the odd names to prove anything";
  std::cout << "[ hostile ] smbd listed " << hostile << " of " << hostileNames().size() << " odd share names\n";
}

}  // namespace
}  // namespace quorlane
