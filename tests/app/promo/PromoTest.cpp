// The promotion: the configuration fetched over HTTPS (what a reply must
// hold to enable anything, which authority is trusted, the language asked
// for), the counting of occasions that shows the page once per run from the
// second on, and what the page's messages do.

#include <gtest/gtest.h>

#include "app/RecordingAlerts.h"
#include "app/grid/HXMainMenuController.h"
#include "app/promo/VNTPromoConfig.h"
#include "app/promo/VNTPromoController.h"
#include "core/util/Utils.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/web/WebView.h"
#include "screens/ScreenFixture.h"
#include "screens/containers/MainNavigationController.h"
#include "support/FakePromo.h"
#include "support/TempDir.h"
#include "support/WebEngine.h"

namespace quorlane {
namespace {

const auto* const engine = ::testing::AddGlobalTestEnvironment(new test::WebEngineEnvironment);

class PromoFixture : public ScreenFixture {
 protected:
  PromoFixture() { UserDefaults::standardUserDefaults().reset(); }
  ~PromoFixture() override { UserDefaults::standardUserDefaults().reset(); }

  // Fetches with `config` and waits for the answer; the error text, if any.
  std::optional<std::string> fetch(VNTPromoConfig& config) {
    bool done = false;
    std::optional<std::string> error;
    config.fetchConfing([&](std::optional<std::string> e) {
      error = std::move(e);
      done = true;
    });
    EXPECT_TRUE(driver.waitFor([&] { return done; }, 20));
    return error;
  }

  test::TestCertificates certificates;
  test::FakePromo promo{certificates};
  test::ScopedEnv origin{VNTPromoConfig::kOriginVariable, promo.serviceOrigin()};
  test::ScopedEnv ca{VNTPromoConfig::kCaFileVariable, certificates.caFile().string()};
};

struct ReplyCase {
  const char* name;
  int status;
  std::string body;
  bool enabled;
  bool hasUrl;
  bool error;
};

class PromoReplyTest : public PromoFixture, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(PromoReplyTest, OnlyAUsableReplyEnablesThePromotion) {
  const ReplyCase& reply = GetParam();
  ASSERT_TRUE(certificates.valid()) << certificates.error();
  promo.setReply(reply.status, reply.body);
  auto config = VNTPromoConfig::create();
  auto error = fetch(*config);
  EXPECT_EQ(error.has_value(), reply.error) << error.value_or("");
  EXPECT_EQ(config->adEnabled(), reply.enabled);
  EXPECT_EQ(config->promoURL().has_value(), reply.hasUrl);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, PromoReplyTest,
    ::testing::Values(
        ReplyCase{"enabled", 200, R"({"body": {"enabled": true, "url": "https://promo.test/p1"}})", true, true, false},
        ReplyCase{"disabled", 200, R"({"body": {"enabled": false, "url": "https://promo.test/p1"}})", false, true, false},
        ReplyCase{"http_error", 503, R"({"body": {"enabled": true, "url": "https://promo.test/p1"}})", false, false, true},
        ReplyCase{"no_body", 200, R"({"enabled": true, "url": "https://promo.test/p1"})", false, false, true},
        ReplyCase{"body_not_object", 200, R"({"body": [true]})", false, false, true},
        ReplyCase{"not_json", 200, "<html>maintenance</html>", false, false, true},
        ReplyCase{"wrong_types", 200, R"({"body": {"enabled": "yes", "url": 7}})", false, false, false},
        ReplyCase{"not_a_web_address", 200, R"({"body": {"enabled": true, "url": "file:///etc/passwd"}})", true, false,
                  false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PromoFixture, FetchAsksForTheLanguageOverVerifiedTls) {
  ASSERT_TRUE(certificates.valid()) << certificates.error();
  promo.enable("https://promo.test/p1");
  {
    test::ScopedEnv all("LC_ALL", "de_DE.UTF-8");
    auto config = VNTPromoConfig::create();
    EXPECT_EQ(fetch(*config), std::nullopt);
  }
  {
    test::ScopedEnv all("LC_ALL", "C");
    test::ScopedEnv messages("LC_MESSAGES", "");
    test::ScopedEnv lang("LANG", "");
    auto config = VNTPromoConfig::create();
    EXPECT_EQ(fetch(*config), std::nullopt);
  }
  auto requests = promo.serviceRequests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].target, "/api/v1/adv?locale=de&app=all&platform=ios");
  EXPECT_EQ(requests[1].target, "/api/v1/adv?locale=en&app=all&platform=ios");

  // The system's authorities do not know the throw-away CA: refused.
  test::ScopedEnv systemCa(VNTPromoConfig::kCaFileVariable, "");
  auto config = VNTPromoConfig::create();
  EXPECT_TRUE(fetch(*config));
  EXPECT_FALSE(config->adEnabled());
  EXPECT_EQ(promo.serviceRequests().size(), 2u);

  promo.setHangUp();
  test::ScopedEnv trusted(VNTPromoConfig::kCaFileVariable, certificates.caFile().string());
  EXPECT_TRUE(fetch(*config));
  EXPECT_FALSE(config->adEnabled());
}

// The page itself, shown by the web engine.
class PromoScreenTest : public PromoFixture {
 protected:
  void SetUp() override {
    QUORLANE_REQUIRE_WEB_ENGINE();
    ASSERT_TRUE(certificates.valid()) << certificates.error();
  }

  // The list of the phone's grid menu as the window's content, and the run's
  // configuration activated against the fake.
  std::shared_ptr<VNTPromoConfig> launch() {
    auto config = VNTPromoConfig::sharedInstance();
    config->activate();
    EXPECT_TRUE(driver.waitFor([&] { return !promo.serviceRequests().empty() && !config->promoWasShown() && fetched(*config); }, 20));
    return config;
  }
  bool fetched(const VNTPromoConfig& config) { return config.adEnabled() || config.promoURL(); }
  void showMenu() { showAsRoot(std::make_shared<MainNavigationController>(std::make_shared<HXMainMenuController>())); }
  std::shared_ptr<VNTPromoController> shown() {
    auto* top = presenter->topModalController();
    auto* modal = dynamic_cast<ModalViewController*>(top);
    if (!modal || !top->presentingViewController()) return nullptr;
    return std::dynamic_pointer_cast<VNTPromoController>(modal->contentController());
  }
  void returnToForeground() {
    ui::Application::shared().enterBackground();
    ui::Application::shared().becomeActive();
    driver.runUntilIdle();
  }
  // Asking the page anything while its load waits for the view's decision
  // would stall: wait on the server and the view's own flag.
  bool loaded(const std::shared_ptr<VNTPromoController>& screen) {
    return driver.waitFor([&] { return !promo.pageRequests().empty() && !screen->webView()->isLoading(); }, 20);
  }
  void close() {
    EXPECT_TRUE(driver.tap("Cancel"));
    driver.advance(0.5);
  }
};

TEST_F(PromoScreenTest, ShownFromTheSecondOccasionOncePerRun) {
  promo.enable(promo.pageUrl("spring"));
  auto config = launch();
  EXPECT_EQ(config->showingCounter(), -1);
  showMenu();
  driver.advance(0.5);
  EXPECT_EQ(config->showingCounter(), 0);
  EXPECT_FALSE(shown());

  returnToForeground();
  driver.advance(0.5);
  auto screen = shown();
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->promoURL(), promo.pageUrl("spring"));
  EXPECT_EQ(screen->rootVC()->title(), "Larkspan");
  ASSERT_TRUE(loaded(screen));
  EXPECT_EQ(screen->webView()->title(), "Larkspan");
  // The page comes from the service under its private authority.
  EXPECT_EQ(promo.pageRequests().front().header("Cache-Control"), "no-cache");

  close();
  EXPECT_FALSE(shown());
  returnToForeground();
  config->incrementShowingCounter();
  driver.advance(0.5);
  EXPECT_FALSE(shown());
}

TEST_F(PromoScreenTest, NeverShowKeepsThatAddressAwayInLaterRuns) {
  const std::string never = promo.pageUrl("summer", "post=callbackHandler:NeverShow");
  promo.enable(never);
  showAsRoot(screen("Home"));
  auto config = launch();
  config->setShowingCounter(1);
  driver.advance(0.5);
  ASSERT_TRUE(shown());
  ASSERT_TRUE(driver.waitFor([&] { return !shown(); }, 20));

  // A new run: the stored choice is read back from disk.
  UserDefaults::standardUserDefaults().reset();
  auto second = VNTPromoConfig::create();
  second->activate();
  ASSERT_TRUE(driver.waitFor([&] { return fetched(*second); }, 20));
  second->setShowingCounter(1);
  driver.advance(0.5);
  EXPECT_FALSE(shown());
  EXPECT_FALSE(second->promoWasShown());

  promo.enable(promo.pageUrl("autumn"));
  auto third = VNTPromoConfig::create();
  third->activate();
  ASSERT_TRUE(driver.waitFor([&] { return fetched(*third) && third->promoURL() != never; }, 20));
  third->setShowingCounter(1);
  driver.advance(0.5);
  EXPECT_TRUE(shown());
}

// "Never show again" that cannot be written (a folder holds the file's
// name): the user is told what was not saved and why, and the page closes.
TEST_F(PromoScreenTest, NeverShowThatCannotBeSavedIsTold) {
  auto alerts = std::make_shared<test::RecordingAlerts>();
  Utils::setAlertDisplay(alerts);
  struct Restore {
    ~Restore() { Utils::setAlertDisplay(nullptr); }
  } restore;
  promo.enable(promo.pageUrl("winter", "post=callbackHandler:NeverShow"));
  showAsRoot(screen("Home"));
  auto config = launch();
  config->setShowingCounter(1);
  driver.advance(0.5);
  ASSERT_TRUE(shown());
  // Read when the page was shown; its message comes once the page has loaded.
  const auto file = Paths::documents() / UserDefaults::kFileName;
  std::filesystem::remove(file);
  std::filesystem::create_directories(file);
  ASSERT_TRUE(driver.waitFor([&] { return !shown(); }, 20));
  ASSERT_TRUE(driver.waitFor([&] { return !alerts->messages.empty(); }, 5));
  EXPECT_EQ(alerts->messages,
            std::vector<std::string>{"Failed to save settings (the promotion's \"never show again\"): rename: "
                                     "Is a directory"});
  std::filesystem::remove_all(file);
}

TEST_F(PromoScreenTest, LinksOpenOnlyWhenTheyCanAndOnlyWebAddresses) {
  auto& application = ui::Application::shared();
  const size_t before = application.openedURLs().size();
  // "LearnMore" to an address that cannot be opened leaves the screen;
  // the last message shows that the page has posted them all.
  test::ScopedEnv learnMore(VNTPromoController::kLearnMoreVariable, "larkspan-site");
  promo.enable(promo.pageUrl("links", "post=callbackHandler:LearnMore&post=iTunesHandler:file:///etc/passwd"
                                      "&post=callbackHandler:Other&post=iTunesHandler:https://store.test/larkspan"));
  showAsRoot(screen("Home"));
  auto config = launch();
  config->setShowingCounter(1);
  driver.advance(0.5);
  auto screen = shown();
  ASSERT_TRUE(screen);
  ASSERT_TRUE(driver.waitFor([&] { return application.openedURLs().size() > before; }, 20));
  driver.advance(0.5);
  EXPECT_EQ(std::vector<std::string>(application.openedURLs().begin() + long(before), application.openedURLs().end()),
            std::vector<std::string>{"https://store.test/larkspan"});
  EXPECT_EQ(shown(), screen);

  // An address that can be opened is opened, and the screen closes.
  test::ScopedEnv openable(VNTPromoController::kLearnMoreVariable, "https://larkspan.test/");
  screen->userContentController_didReceiveScriptMessage(VNTPromoController::kCallbackHandler, "LearnMore");
  driver.advance(0.5);
  EXPECT_EQ(application.openedURLs().back(), "https://larkspan.test/");
  EXPECT_FALSE(shown());
}

}  // namespace
}  // namespace quorlane
