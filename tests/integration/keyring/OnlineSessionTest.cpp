// The online service's session across starts, as a user meets it: signed in
// with a favourite selected, the next start renews the kept token. Without
// an answer the session stays for later; refused, it ends as a sign-out
// does: the token leaves the keyring, the favourite leaves the archive and
// the selection, and nothing carries the refused token afterwards.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "KeyringLookup.h"
#include "connectivity/online/OnlineServiceEndpoints.h"
#include "core/settings/Settings.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXPrinterList.h"
#include "integration/support/ChildProcess.h"
#include "support/FakeOnlineService.h"
#include "support/SourceTree.h"
#include "support/TempDir.h"
#include "support/TestDocuments.h"

namespace quorlane {
namespace {

using namespace std::chrono_literals;
using test::FakeOnlineService;

// One start of the program on the run's folders, running `script`, with
// `document` opened when given; what it said goes to `said`.
int startQuorlane(const test::TempDir& run, const std::string& script, const std::string& document,
                  std::string& said) {
  const auto steps = run.path() / "steps.quorlane";
  const auto log = run.path() / "quorlane.log";
  std::filesystem::remove(log);
  test::writeFile(steps, script);
  std::vector<std::string> argv = {test::binaryDir() + "/bin/quorlane", "--headless", "--script", steps.string()};
  if (!document.empty()) argv.push_back(document);
  test::ChildProcess app(argv, log);
  auto status = app.wait(180s);
  said = test::readFile(log);
  return status.value_or(-1);
}

constexpr const char* kSignIn = R"(tap "Printers"
wait 1
tap "Business printers"
wait 1
tap "Log in"
wait 1
type "anna"
return
type "s3cret&<"
return
await "Office Favourite" 30
wait 1
tap "Office Favourite"
wait 1
)";

// The preview of the opened document names the selected printer.
constexpr const char* kKeptScript = R"(await "Selected: 1 / 1" 60
expect "Office Favourite"
)";
// Once the refusal is read, no printer is selected.
constexpr const char* kEndedScript = R"(await "Selected: 1 / 1" 60
await "No printer selected" 30
expect-no "Office Favourite"
)";

struct Kept {
  std::string token;  // in the keyring
  std::optional<std::string> selected;
  size_t inetPrinters = 0;  // in the printers archive
};

Kept kept() {
  Kept state;
  state.token = test::keyringLookup(Settings::kServerTokenService, Settings::kServerTokenAccount);
  state.selected = Settings().selectedPrinterId();
  auto printers = HXPrinterList().printers();
  state.inetPrinters = size_t(std::count_if(printers.begin(), printers.end(),
                                            [](const auto& p) { return p->type() == HXPrinter::kTypeInet; }));
  return state;
}

// Whether a request after the `from`-th carried the token (in its body).
bool tokenSentAfter(const FakeOnlineService& service, size_t from) {
  auto requests = service.requests();
  return std::any_of(requests.begin() + std::ptrdiff_t(std::min(from, requests.size())), requests.end(),
                     [](const auto& r) { return r.body.find(FakeOnlineService::kToken) != std::string::npos; });
}

TEST(OnlineSession, ARefusedRenewalAtTheStartEndsTheSessionAndNoAnswerKeepsIt) {
  FakeOnlineService service;
  test::TempDir run("online-session");
  test::ScopedEnv documents("QUORLANE_DOCUMENTS", (run.path() / "Documents").string());
  test::ScopedEnv quiet("QUORLANE_DISCOVERY_QUIET", "1");
  test::ScopedEnv domain(OnlineServiceEndpoints::kPrintingDomainVariable, service.address());
  const auto document = run.path() / "one page.pdf";
  ASSERT_TRUE(test::writeBarsPdf(document, 1));
  std::string said;

  ASSERT_EQ(startQuorlane(run, kSignIn, "", said), 0) << said;
  auto signedIn = kept();
  ASSERT_EQ(signedIn.token, FakeOnlineService::kToken);
  ASSERT_EQ(signedIn.selected, "fav-1");
  ASSERT_EQ(signedIn.inetPrinters, 1u);
  ASSERT_EQ(service.actions().back(), "Logoff") << "at quit, with the token kept";

  struct Case {
    const char* name;
    std::function<void()> answer;
    bool ends;
  } cases[] = {
      {"no answer", [&] { service.hangUp("Login"); }, false},
      {"refused", [&] { service.refuse("Login", "expired"); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    service.reset();
    c.answer();
    EXPECT_EQ(startQuorlane(run, c.ends ? kEndedScript : kKeptScript, document.string(), said), 0) << said;
    auto actions = service.actions();
    ASSERT_FALSE(actions.empty());
    EXPECT_EQ(actions.front(), "Login");
    auto after = kept();
    if (c.ends) {
      EXPECT_EQ(after.token, "");
      EXPECT_EQ(after.selected, std::nullopt);
      EXPECT_EQ(after.inetPrinters, 0u);
      EXPECT_FALSE(tokenSentAfter(service, 1)) << "no Logoff, nothing with the refused token";
      EXPECT_NE(said.find("UserProfile error: expired"), std::string::npos);
    } else {
      EXPECT_EQ(after.token, FakeOnlineService::kToken);
      EXPECT_EQ(after.selected, "fav-1");
      EXPECT_EQ(after.inetPrinters, 1u);
      EXPECT_EQ(actions.back(), "Logoff");
    }
  }
}

}  // namespace
}  // namespace quorlane
