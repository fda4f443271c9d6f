// The application as a user runs it against the fake online service:
// `quorlane --headless --script S FILE` logs in from the printer set-up
// hub, finds a printer, adds it as a favourite, prints the opened page to
// it and logs out.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "OnlineScreensFixture.h"
#include "connectivity/online/OnlineServiceEndpoints.h"
#include "core/util/XmlElement.h"
#include "platform/graphics/ImageDecoder.h"
#include "integration/support/ChildProcess.h"
#include "support/SourceTree.h"
#include "support/TempDir.h"
#include "support/TestDocuments.h"

namespace quorlane {
namespace {

using namespace std::chrono_literals;
using test::FakeOnlineService;

// The hub is a navigation of its own over the preview: its server printers
// are the last section, the business row its second row.
const std::string kScript = std::string(R"(await "Selected: 1 / 1" 30
wait 1
tap "Print"
answer "Configure"
wait 1
row 1 2
wait 1
tap "Log in"
wait 1
type ")") + FakeOnlineService::kLogin + R"("
return
type ")" + FakeOnlineService::kPassword + R"("
return
await "Find more printers" 30
wait 1
tap "Find more printers"
wait 1
type "lobby"
return
await "Lobby Printer" 30
wait 1
tap "Lobby Printer"
await "Liked Printer" 30
wait 1
# Back to the preview, which names the new favourite in its title bar.
tap "titlebar_back_button"
wait 1
tap "titlebar_back_button"
wait 1
expect "Liked Printer"
tap "Print"
await "Job sent" 120
wait 5
tap "Liked Printer"
wait 1
row 1 2
wait 1
tap "Log out"
answer "OK"
wait 1
expect "Log in"
expect "Recover password"
)";

// The service's printers offer A4 only: in the United States as elsewhere
// the job is announced on a paper the printer has, and its pages are that
// paper.
class OnlineScriptedRun : public ::testing::TestWithParam<const char*> {};

TEST_P(OnlineScriptedRun, LogInFindLikePrintAndLogOut) {
  test::ScopedEnv paperRegion("LC_PAPER", GetParam());
  auto& service = onlineService();
  service.reset();
  test::TempDir run("online-run");
  auto document = run.path() / "one page.pdf";
  ASSERT_TRUE(test::writeBarsPdf(document, 1));
  auto script = run.path() / "online.quorlane";
  test::writeFile(script, kScript);
  auto output = run.path() / "quorlane.log";
  test::ScopedEnv documents("QUORLANE_DOCUMENTS", (run.path() / "Documents").string());
  test::ScopedEnv domain(OnlineServiceEndpoints::kPrintingDomainVariable, service.address());
  test::ScopedEnv quiet("QUORLANE_DISCOVERY_QUIET", "1");

  test::ChildProcess app({test::binaryDir() + "/bin/quorlane", "--headless", "--script",
                          script.string(), document.string()},
                         output);
  ASSERT_TRUE(app.running());
  ASSERT_EQ(app.wait(240s), 0) << test::readFile(output);

  auto actions = service.actions();
  auto position = [&](const std::string& action) {
    return std::find(actions.begin(), actions.end(), action) - actions.begin();
  };
  for (const char* action : {"Login", "SearchPrinters", "ChangePrinters", "PrePostJob2", "Logout"}) {
    EXPECT_LT(position(action), std::ptrdiff_t(actions.size())) << action;
  }
  EXPECT_LT(position("ChangePrinters"), position("PrePostJob2"));
  EXPECT_LT(position("PrePostJob2"), position("Logout"));
  auto pages = service.pages();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_TRUE(pages[0].jpeg);
  EXPECT_EQ(pages[0].token, FakeOnlineService::kToken);
  auto jobs = service.jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs.begin()->second, "complete:1");

  auto job = service.lastData("PrePostJob2");
  ASSERT_TRUE(job && job->getChild("job"));
  EXPECT_EQ(job->getChild("job")->childText("paper-format"), "9") << "the A4 the printer offers";
  auto page = gfx::ImageDecoder::decode(pages[0].plain);
  ASSERT_FALSE(page.isNull());
  EXPECT_NEAR(double(page.height()) / double(page.width()), 2970.0 / 2100.0, 0.01) << "an A4 page";
}

INSTANTIATE_TEST_SUITE_P(PaperRegions, OnlineScriptedRun, ::testing::Values("de_DE", "en_US"),
                         [](const auto& info) { return std::string(info.param).substr(3); });

}  // namespace
}  // namespace quorlane
