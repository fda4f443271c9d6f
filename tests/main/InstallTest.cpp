// What `make install` stages under DESTDIR and PREFIX: the programs, which
// find their resources from where they were put, and a desktop entry that
// names the documents and sign-in redirects the program takes.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>

#include "integration/support/ChildProcess.h"
#include "platform/kits/dropbox/DropboxClient.h"
#include "platform/kits/facebook/FacebookClient.h"
#include "platform/kits/signin/GoogleSignIn.h"
#include "support/SourceTree.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The values of one key of the entry, split at its semicolons.
std::vector<std::string> entryList(const std::string& entry, const std::string& key) {
  std::istringstream lines(entry);
  std::vector<std::string> values;
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with(key + "=")) continue;
    std::istringstream items(line.substr(key.size() + 1));
    for (std::string item; std::getline(items, item, ';');) {
      if (!item.empty()) values.push_back(item);
    }
  }
  return values;
}

TEST(Install, StagesProgramsResourcesAndTheDesktopEntry) {
  test::TempDir stage("install");
  test::ScopedEnv build("BUILD", test::binaryDir());
  test::ScopedEnv destdir("DESTDIR", stage.path().string());
  test::ScopedEnv prefix("PREFIX", "/opt/quorlane");
  test::ChildProcess install({test::sourceDir() + "/scripts/install.sh"}, stage / "install.log");
  ASSERT_EQ(install.wait(60s), 0) << test::readFile(stage / "install.log");

  const fs::path root = stage.path() / "opt/quorlane";
  for (const char* program : {"bin/quorlane", "bin/qfpext"}) {
    EXPECT_EQ(fs::status(root / program).permissions() & fs::perms::owner_exec, fs::perms::owner_exec) << program;
  }
  EXPECT_TRUE(fs::exists(root / "share/quorlane/resources/strings"));
  EXPECT_TRUE(fs::exists(root / "share/icons/hicolor/scalable/apps/quorlane.svg"));

  const std::string entry = test::readFile(root / "share/applications/quorlane.desktop");
  EXPECT_EQ(entryList(entry, "Exec"), std::vector<std::string>{"quorlane %U"});
  auto types = entryList(entry, "MimeType");
  auto declares = [&](const std::string& type) { return std::find(types.begin(), types.end(), type) != types.end(); };
  for (const char* type : {"application/pdf", "image/jpeg", "image/png", "application/msword",
                           "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"}) {
    EXPECT_TRUE(declares(type)) << type;
  }
  // The redirects of the sign-ins that come back through the desktop, by the
  // clients' own identifiers.
  for (const std::string& scheme : {kits::GoogleSignIn::sharedInstance().redirectWord(),
                                    kits::DropboxClient::shared().redirectScheme(),
                                    "fb" + kits::FacebookClient::shared().appId()}) {
    EXPECT_TRUE(declares("x-scheme-handler/" + scheme)) << scheme;
  }

  // The staged program finds its resources beside its folder: the first
  // screen shows its rows.
  test::ScopedEnv resources("QUORLANE_RESOURCES", "");
  test::writeFile(stage / "menu.quorlane", "expect \"Gmail\"\nexpect \"Shared\"\n");
  test::ChildProcess program({(root / "bin/quorlane").string(), "--headless", "--script", (stage / "menu.quorlane").string()},
                             stage / "run.log");
  EXPECT_EQ(program.wait(60s), 0) << test::readFile(stage / "run.log");
}

}  // namespace
}  // namespace quorlane
