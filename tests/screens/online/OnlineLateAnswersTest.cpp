// The online printers as a user meets them in the running program, from the
// main menu, against the service stand-in answering late: favourites deleted
// one by one, forms left or tapped twice while their request runs, and a
// favourite added just before the user logs out or picks another printer.
// The stand-in's request log and the files the run leaves say what the
// service got and what the program kept.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "OnlineScreensFixture.h"
#include "connectivity/online/OnlineServiceEndpoints.h"
#include "core/settings/Settings.h"
#include "core/util/XmlElement.h"
#include "integration/support/ChildProcess.h"
#include "integration/support/ScriptMarks.h"
#include "printing/model/HXPrinter.h"
#include "printing/model/HXPrinterList.h"
#include "support/SourceTree.h"
#include "support/TempDir.h"

namespace quorlane {
namespace {

using namespace std::chrono_literals;
using test::FakeOnlineService;

const std::string kToHub = R"(tap "Printers"
wait 1
tap "Business printers"
wait 1
)";

// The login form filled in, not yet sent.
const std::string kLogInForm = std::string(R"(tap "Log in"
wait 1
type ")") + FakeOnlineService::kLogin + R"("
return
type ")" + FakeOnlineService::kPassword + R"("
)";

const std::string kLogIn = kLogInForm + R"(return
await "Find more printers" 30
wait 1
)";

// Logged out and in again: the hub lists what the service now holds.
const std::string kReload = R"(tap "Log out"
answer "OK"
wait 1
)" + kLogIn;

FakeOnlineService& service() { return onlineService(); }

// One run of the program from its main menu, in a folder of its own.
class ScriptedRun {
 public:
  // `script` is made with this run's releasing() lines.
  explicit ScriptedRun(const std::function<std::string(ScriptedRun&)>& script) {
    test::writeFile(run_.path() / "steps.quorlane", script(*this));
  }
  explicit ScriptedRun(const std::string& script) : ScriptedRun([&](ScriptedRun&) { return script; }) {}
  // The script line after which the service answers `action`, which it
  // holds until then: the user's steps before it are surely done.
  std::string releasing(const std::string& action) {
    service().hold(action);
    return marks_.line([action] { service().release(action); });
  }
  // The script's exit status (0: every line passed).
  int start() {
    test::ChildProcess app({test::binaryDir() + "/bin/quorlane", "--headless", "--script",
                            (run_.path() / "steps.quorlane").string()},
                           log());
    return app.wait(180s).value_or(-1);
  }
  std::filesystem::path log() const { return run_.path() / "quorlane.log"; }
  std::string said() const { return test::readFile(log()); }

  // The printer the settings name as selected, and the service's printers
  // the printers archive keeps.
  std::optional<std::string> selectedPrinterId() const { return Settings().selectedPrinterId(); }
  size_t archivedInetPrinters() const {
    auto printers = HXPrinterList().printers();
    return size_t(std::count_if(printers.begin(), printers.end(),
                                [](const auto& p) { return p->type() == HXPrinter::kTypeInet; }));
  }

 private:
  test::TempDir run_{"online-late"};
  test::ScriptMarks marks_{run_.path()};
  test::ScopedEnv documents_{"QUORLANE_DOCUMENTS", (run_.path() / "Documents").string()};
  test::ScopedEnv domain_{OnlineServiceEndpoints::kPrintingDomainVariable, service().address()};
  test::ScopedEnv quiet_{"QUORLANE_DISCOVERY_QUIET", "1"};
};

// "action public-id" of every ChangePrinters the service got.
std::vector<std::string> favouriteChanges() {
  std::vector<std::string> changes;
  for (const auto& request : service().requests()) {
    auto root = XmlElement::elementWithData(request.body);
    auto body = root ? root->getChild("soap:Body") : nullptr;
    auto operation = body ? body->getChild("ChangePrinters") : nullptr;
    auto param = operation ? operation->getChild("Param") : nullptr;
    auto data = param ? param->getChild("data") : nullptr;
    if (!data) continue;
    auto printer = data->getChild("printer");
    changes.push_back(data->getAttribute("action").value_or("?") + " " +
                      (printer ? printer->childText("public-id").value_or("") : std::string()));
  }
  return changes;
}

size_t requestsOf(const std::string& action) {
  auto actions = service().actions();
  return size_t(std::count(actions.begin(), actions.end(), action));
}

class OnlineLateAnswers : public ::testing::Test {
 protected:
  void SetUp() override { service().reset(); }
};

// Rows from the middle, the end, the start, and a single one: the service is
// told to drop exactly the printer deleted, and a reload lists what the
// screen showed.
TEST_F(OnlineLateAnswers, DeletingFavouritesDropsExactlyThoseOnTheService) {
  service().setFavourites({{"PUB-A", "Fav A"}, {"PUB-B", "Fav B"}, {"PUB-C", "Fav C"}, {"PUB-D", "Fav D"}});
  ScriptedRun run(kToHub + kLogIn + R"(expect "Fav D"
tap "Edit"
wait 1
tap "Delete" 2
wait 1
tap "Delete" 3
wait 1
tap "Delete" 1
wait 1
expect "Fav C"
expect-no "Fav A"
expect-no "Fav B"
expect-no "Fav D"
tap "Done"
wait 1
)" + kReload + R"(expect "Fav C"
expect-no "Fav A"
expect-no "Fav B"
expect-no "Fav D"
tap "Edit"
wait 1
tap "Delete" 1
wait 1
expect-no "Fav C"
tap "Done"
wait 1
)" + kReload + R"(expect-no "Fav C"
expect "Account details"
)");
  EXPECT_EQ(run.start(), 0) << run.said();
  // Requests that go out together may arrive in any order.
  auto changes = favouriteChanges();
  std::sort(changes.begin(), changes.end());
  EXPECT_EQ(changes, (std::vector<std::string>{"dislike PUB-A", "dislike PUB-B", "dislike PUB-C", "dislike PUB-D"}));
  EXPECT_TRUE(service().favourites().empty());
}

// A form the user went back from: its answer neither closes the screen the
// user is on (the hub) nor is sent twice by a double tap.
TEST_F(OnlineLateAnswers, AFormsAnswerClosesOnlyThatFormAndATapSendsOnce) {
  const std::string newAccount = R"(tap "New account"
wait 1
type "Anna Example"
tap "name@example.com"
type "anna@example.test"
tap "At least 6 characters"
type "secret-6"
)";
  struct Case {
    const char* name;
    const char* action;
    std::string steps;
  } cases[] = {
      {"log in, then back", "Login", kLogInForm + "return\ntap \"titlebar_back_button\"\n"},
      {"create, then back", "UserRegister", newAccount + "tap \"Create\"\ntap \"titlebar_back_button\"\n"},
      {"log in tapped twice", "Login", kLogInForm + "tap \"Log in\" 2\ntap \"Log in\" 2\n"},
      {"create tapped twice", "UserRegister", newAccount + "tap \"Create\"\ntap \"Create\"\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    service().reset();
    // Back on the hub the user sees the session start there, and stays.
    ScriptedRun run([&](ScriptedRun& run) {
      return kToHub + c.steps + run.releasing(c.action) + R"(await "Find more printers" 30
wait 2
expect "Find more printers"
expect "Office Favourite"
)";
    });
    EXPECT_EQ(run.start(), 0) << run.said();
    EXPECT_EQ(requestsOf(c.action), 1u);
  }
}

// A favourite's slow answer comes after the user logged out, or after the
// user picked another printer: it takes neither choice back.
TEST_F(OnlineLateAnswers, ALateFavouriteTakesNoChoiceBack) {
  const std::string like = kToHub + kLogIn + R"(tap "Find more printers"
wait 1
type "lobby"
return
await "Lobby Printer" 30
wait 1
tap "Lobby Printer"
wait 1
)";
  {
    SCOPED_TRACE("logged out before the answer");
    service().reset();
    // The like is answered once the user has logged out, before the
    // reminder is asked for.
    ScriptedRun run([&](ScriptedRun& run) {
      return like + R"(tap "Log out"
answer "OK"
wait 1
)" + run.releasing("ChangePrinters") + R"(tap "Recover password"
wait 1
type "anna@example.test"
return
await "A password reminder has been sent to your e-mail address." 30
answer "OK"
wait 1
expect "Log in"
expect-no "Liked Printer"
)";
    });
    EXPECT_EQ(run.start(), 0) << run.said();
    EXPECT_EQ(requestsOf("ChangePrinters"), 1u);
    EXPECT_EQ(run.selectedPrinterId(), std::nullopt);
    EXPECT_EQ(run.archivedInetPrinters(), 0u);
  }
  {
    SCOPED_TRACE("another printer picked before the answer");
    service().reset();
    ScriptedRun run([&](ScriptedRun& run) {
      return like + R"(tap "Office Favourite"
wait 1
)" + run.releasing("ChangePrinters") + R"(await "Liked Printer" 30
wait 1
)";
    });
    EXPECT_EQ(run.start(), 0) << run.said();
    EXPECT_EQ(run.selectedPrinterId(), "fav-1") << "the printer picked last stays chosen";
  }
}

}  // namespace
}  // namespace quorlane
