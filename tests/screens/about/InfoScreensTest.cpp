// The about, help and welcome screens: the about header from the bundle's
// values, the help page from the product's site (and the failure of one
// that cannot be reached), the registered user agent, and the welcome panel
// leaving its host as it was.

#include <gtest/gtest.h>

#include <fstream>

#include "app/menu/MainMenuController.h"
#include "app/promo/VNTPromoConfig.h"
#include "core/util/AlertDisplay.h"
#include "core/util/Utils.h"
#include "integration/support/LoopbackServer.h"
#include "platform/foundation/BundleInfo.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/web/WebView.h"
#include "screens/ScreenFixture.h"
#include "screens/about/AboutController.h"
#include "screens/about/HelpController.h"
#include "screens/about/ProductSite.h"
#include "screens/about/WelcomeController.h"
#include "screens/containers/CustomNavigationController.h"
#include "screens/containers/MainNavigationController.h"
#include "support/FakePromo.h"
#include "support/TempDir.h"
#include "support/WebEngine.h"

namespace quorlane {
namespace {

const auto* const engine = ::testing::AddGlobalTestEnvironment(new test::WebEngineEnvironment);

struct Alerts : AlertDisplay {
  void showAlert(const std::string&, const std::string& message, const std::string&) override {
    messages.push_back(message);
  }
  std::vector<std::string> messages;
};

class InfoScreensTest : public ScreenFixture {
 protected:
  InfoScreensTest() { Utils::setAlertDisplay(alerts); }
  ~InfoScreensTest() override {
    Utils::setAlertDisplay({});
    BundleInfo::shared().reset();
    UserDefaults::standardUserDefaults().reset();
  }
  std::shared_ptr<Alerts> alerts = std::make_shared<Alerts>();
};

TEST_F(InfoScreensTest, AboutReadsTitleVersionAndBuildFromTheBundle) {
  test::TempDir dir("about");
  std::ofstream(dir / "Info.plist")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
         "<key>CFBundleVersion</key><string>117</string><key>QFApplicationTitle</key><string>Q</string>"
         "<key>CFBundleShortVersionString</key><string>4.2</string><key>CFBundleIcons</key><array/></dict></plist>";
  ASSERT_EQ(BundleInfo::shared().load(dir / "Info.plist"), std::nullopt);
  auto about = std::make_shared<AboutController>();
  showAsRoot(std::make_shared<CustomNavigationController>(about));
  EXPECT_EQ(about->headerLabel()->text(), "Q 4.2 (117)");
  EXPECT_EQ(about->textLabel()->text(), AboutController::kAboutText);
  // The whole text scrolls: the label is as tall as its lines.
  EXPECT_GT(about->textLabel()->height(), 300);
  EXPECT_EQ(about->scrollView()->contentSize().height, about->textLabel()->height() + 20);
  EXPECT_TRUE(driver.find("- Facebook photos") || driver.find(AboutController::kAboutText));

  // Without a readable bundle file every value is empty, and nothing fails.
  ASSERT_NE(BundleInfo::shared().load(dir / "missing.plist"), std::nullopt);
  EXPECT_EQ(AboutController::headerText(), "  ()");
}

TEST_F(InfoScreensTest, WelcomePanelClosesAndLeavesItsHostAsItWas) {
  auto host = screen("Host");
  showAsRoot(std::make_shared<CustomNavigationController>(host));
  const size_t before = host->view()->subviews().size();
  auto welcome = std::make_shared<WelcomeController>();
  host->addChildViewController(welcome);
  host->view()->addSubview(welcome->view());
  welcome->view()->setFrame(host->view()->bounds());
  welcome->showKorvellinWelcome();
  driver.runUntilIdle();
  EXPECT_EQ(welcome->card()->frame().size, (ui::Size{300, 420}));
  EXPECT_TRUE(driver.find("Print Korvellin\u2122"));

  ASSERT_TRUE(driver.tap(welcome->okButton().get()));
  driver.runUntilIdle();
  EXPECT_EQ(host->view()->subviews().size(), before);
  EXPECT_TRUE(host->childViewControllers().empty());
  EXPECT_EQ(welcome->parentViewController(), nullptr);
}

TEST_F(InfoScreensTest, TheListMenusFooterOpensAboutAndHelpAndEveryAppearanceCounts) {
  auto menu = std::make_shared<MainMenuController>();
  showAsRoot(std::make_shared<MainNavigationController>(menu));
  EXPECT_EQ(VNTPromoConfig::sharedInstance()->showingCounter(), 0);
  ASSERT_TRUE(driver.tap(localized("about.title")));
  driver.advance(0.5);
  auto* modal = dynamic_cast<ModalViewController*>(presenter->topModalController());
  ASSERT_TRUE(modal && modal->presentingViewController());
  auto navigation = std::dynamic_pointer_cast<CustomNavigationController>(modal->contentController());
  ASSERT_TRUE(navigation);
  EXPECT_TRUE(std::dynamic_pointer_cast<AboutController>(navigation->rootViewController()));
  presenter->dismissModalController();
  driver.advance(0.5);
  EXPECT_EQ(VNTPromoConfig::sharedInstance()->showingCounter(), 1);
}

class HelpScreenTest : public InfoScreensTest {
 protected:
  void SetUp() override {
    QUORLANE_REQUIRE_WEB_ENGINE();
    ASSERT_TRUE(certificates.valid()) << certificates.error();
  }
  std::shared_ptr<HelpController> open(std::optional<std::string> url = std::nullopt) {
    auto help = std::make_shared<HelpController>();
    help->setStartUrl(std::move(url));
    showAsRoot(std::make_shared<CustomNavigationController>(help));
    return help;
  }
  // Asking the page anything while its load waits for the view's decision
  // would stall: wait on the server and the view's own flag.
  bool loaded(const std::shared_ptr<HelpController>& help) {
    return driver.waitFor([&] { return !site.siteRequests().empty() && !help->webView()->isLoading(); }, 20);
  }

  test::TestCertificates certificates;
  test::FakePromo site{certificates};
  test::ScopedEnv origin{ProductSite::kOriginVariable, site.siteOrigin()};
};

TEST_F(HelpScreenTest, LoadsTheProductsHelpPageAndRegistersTheUserAgent) {
  auto help = open();
  ASSERT_TRUE(loaded(help));
  EXPECT_EQ(help->webView()->title(), test::FakePromo::kHelpTitle);
  auto requests = site.siteRequests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.front().target, "/help.php?source=ios");
  EXPECT_FALSE(ui::Application::shared().isNetworkActivityIndicatorVisible());
  EXPECT_TRUE(alerts->messages.empty());

  auto agent = UserDefaults::standardUserDefaults().stringForKey(HelpController::kUserAgentKey);
  ASSERT_TRUE(agent);
  EXPECT_NE(agent->find("Mozilla"), std::string::npos);
  // Registered only: a save writes nothing of it.
  ASSERT_TRUE(UserDefaults::standardUserDefaults().synchronize());
  UserDefaults::standardUserDefaults().reset();
  EXPECT_FALSE(UserDefaults::standardUserDefaults().stringForKey(HelpController::kUserAgentKey));
}

TEST_F(HelpScreenTest, APageThatCannotBeReachedIsReportedAndTheScreenStays) {
  // A port nobody listens on.
  uint16_t closed = test::LoopbackServer::closedPort();
  const std::string address = "http://127.0.0.1:" + std::to_string(closed) + "/help.php";
  auto help = open(address + "?source=ios");
  ASSERT_TRUE(driver.waitFor([&] { return !alerts->messages.empty(); }, 20));
  EXPECT_EQ(alerts->messages.front(), address + ": the server refused the connection");
  // Once, though the engine tells of it twice (its answer and its error page).
  driver.waitFor([&] { return alerts->messages.size() > 1; }, 2);
  EXPECT_EQ(alerts->messages.size(), 1u) << alerts->messages.back();
  EXPECT_FALSE(ui::Application::shared().isNetworkActivityIndicatorVisible());
  EXPECT_TRUE(help->isViewLoaded());
  EXPECT_TRUE(help->view()->window());
}

}  // namespace
}  // namespace quorlane
