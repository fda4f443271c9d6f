// A page that cannot be loaded says why in words, as the user meets it in
// the running program: Help with no network behind the product's site (the
// namespace has none), and an address typed into the browser where nothing
// listens. The web engine's code goes to the log only.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/settings/Settings.h"
#include "integration/support/ChildProcess.h"
#include "integration/support/LoopbackServer.h"
#include "support/SourceTree.h"
#include "support/TempDir.h"
#include "support/WebEngine.h"

namespace quorlane {
namespace {

using namespace std::chrono_literals;

TEST(PageFailure, IsSaidInWordsWithTheEngineCodeInTheLogOnly) {
  QUORLANE_REQUIRE_WEB_ENGINE();
  const std::string refused = "127.0.0.1:" + std::to_string(test::LoopbackServer::closedPort());
  struct Case {
    std::string name;
    std::string steps;
    std::string alert;
    std::string code;
  };
  const std::vector<Case> cases = {
      {"help", "tap \"Help\"\n", "http://help.invalid/help.php: the page needs a network connection, and there is none",
       "net::ERR_INTERNET_DISCONNECTED"},
      {"browser", "tap \"Web pages\"\ntap \"internet.address\"\ntype \"" + refused + "/a.html\"\nreturn\n",
       "http://" + refused + "/a.html: the server refused the connection", "net::ERR_CONNECTION_REFUSED"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir run("page-failure-" + c.name);
    test::ScopedEnv documents("QUORLANE_DOCUMENTS", (run.path() / "Documents").string());
    test::ScopedEnv site("QUORLANE_PRODUCT_SITE", "http://help.invalid");
    test::ScopedEnv quiet("QUORLANE_DISCOVERY_QUIET", "1");
    Settings().setDisplayedWizardPrompt(true);
    const auto script = run.path() / "fail.quorlane";
    test::writeFile(script, c.steps + "await \"" + c.alert + "\" 30\nanswer \"OK\"\n");
    const auto output = run.path() / "quorlane.log";
    test::ChildProcess app({test::binaryDir() + "/bin/quorlane", "--headless", "--script", script.string()}, output);
    const auto status = app.wait(120s);
    const std::string log = test::readFile(output);
    EXPECT_EQ(status, 0) << log;
    EXPECT_NE(log.find(c.code), std::string::npos) << "the log keeps the engine's code\n" << log;
  }
}

}  // namespace
}  // namespace quorlane
