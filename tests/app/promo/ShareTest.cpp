// Recommending the product: the Twitter composer signs in once per run and
// posts through the Twitter fake, the Facebook composer ignores a second
// start while signing in and shows nothing after a cancelled sign-in, and the
// menu's share sheet reaches both.

#include <gtest/gtest.h>

#include "app/menu/MainMenuController.h"
#include "app/promo/FacebookPromoController.h"
#include "app/promo/TwitterPromoController.h"
#include "screens/about/AboutController.h"
#include "screens/about/InfoScreens.h"
#include "platform/kits/facebook/FacebookClient.h"
#include "platform/ui/Application.h"
#include "platform/web/WebView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextView.h"
#include "screens/about/ProductSite.h"
#include "screens/containers/CustomNavigationController.h"
#include "screens/controls/RoundRectButton.h"
#include "sources/photos/FacebookHelper.h"
#include "sources/photos/PhotoScreenFixture.h"
#include "sources/twitter/TwitterAuthController.h"
#include "sources/twitter/TwitterWorld.h"
#include "support/FakeFacebook.h"
#include "support/TempDir.h"
#include "support/WebEngine.h"

namespace quorlane {
namespace {

// AddGlobalTestEnvironment takes ownership of the web engine environment and sets it up before the
// first test of the binary runs.
const auto* const engine = ::testing::AddGlobalTestEnvironment(new test::WebEngineEnvironment);

// Each test starts signed out of Twitter, with the Facebook fake neither cancelling nor holding
// its sign-in. The shared application is put into its records-only mode for the duration of the
// test. Teardown switches that mode back and logs the Facebook client out, so no session leaks
// into the next test.
class ShareTest : public PhotoScreenFixture {
 protected:
  // One Facebook fake serves the whole suite. It is created here, before any fixture instance
  // exists, because the member initializers below read its graph and dialog URLs through this
  // pointer.
  static void SetUpTestSuite() { facebook = new test::FakeFacebook(test::twitterCertificates()); }
  static void TearDownTestSuite() { delete facebook; }

  // Clearing both stored Twitter tokens makes TwitterPromoController::activate begin with sign-in,
  // unless a test stores tokens itself.
  ShareTest() {
    TwitterAccount::shared().setOauthToken(std::nullopt);
    TwitterAccount::shared().setOauthTokenSecret(std::nullopt);
    facebook->setCancelLogin(false);
    facebook->signInPage().setWay(test::FakeSignInPage::Way::Http302);
    ui::Application::shared().setRecordsURLsOnly(true);
  }
  ~ShareTest() override {
    ui::Application::shared().setRecordsURLsOnly(false);
    kits::FacebookClient::shared().logOut();
  }

  // The screen of the top-most presented container; null when nothing is presented.
  ui::ViewController* topScreen() {
    // The root itself has no presenting controller, so null here means nothing is presented over
    // it.
    auto* top = presenter->topModalController();
    if (!top || !top->presentingViewController()) return nullptr;
    auto* modal = dynamic_cast<ModalViewController*>(top);
    // A presented controller that is not a modal container is inspected as it is.
    auto* content = modal ? modal->contentController().get() : top;
    // Navigation containers are unwrapped to the screen on top. Only one level is unwrapped, so a
    // container nested inside another container would be returned as is.
    if (auto* custom = dynamic_cast<CustomNavigationController*>(content)) return custom->topViewController().get();
    if (auto* navigation = dynamic_cast<ui::NavigationController*>(content)) return navigation->topViewController();
    return content;
  }
  template <class Screen>
  Screen* waitForScreen(double seconds = 20) {
    Screen* found = nullptr;
    // The assignment inside the predicate keeps the last cast result. On a timeout, found holds
    // whatever the final poll saw, normally null.
    driver.waitFor([&] { return (found = dynamic_cast<Screen*>(topScreen())) != nullptr; }, seconds);
    // The advance also runs after a timeout, so callers must still check found against null.
    driver.advance(1);  // the presentation's animation
    return found;
  }
  // This sees every request the plain Twitter fake has recorded since its last clearRequests call.
  bool askedTwitterFor(const std::string& path) {
    for (const auto& request : test::plainTwitter().requests()) {
      if (request.path() == path) return true;
    }
    return false;
  }

  static test::FakeFacebook* facebook;
  // Members are initialised in declaration order after the base fixture. They point the product
  // site, the Facebook graph and dialog endpoints, and the CA file at the fakes.
  test::ScopedEnv site{ProductSite::kOriginVariable, "http://example.test"};
  test::ScopedEnv graphEnv{kits::FacebookClient::kGraphUrlVariable, facebook->graphUrl()};
  test::ScopedEnv dialogEnv{kits::FacebookClient::kDialogUrlVariable, facebook->dialogUrl()};
  test::ScopedEnv caEnv{kits::FacebookClient::kCaFileVariable, test::twitterCertificates().caFile().string()};
};

test::FakeFacebook* ShareTest::facebook = nullptr;

// Waiting for the sign-in page's title with no request pending ensures the allow button exists
// before the script clicks it.
TEST_F(ShareTest, TwitterSignsInOncePostsTextAndLinkAndClosesTheComposer) {
  QUORLANE_REQUIRE_WEB_ENGINE();
  test::TwitterWorld world(test::plainTwitter());
  showAsRoot(screen("Menu"));

  TwitterPromoController::activate();
  auto* auth = waitForScreen<TwitterAuthController>();
  ASSERT_NE(auth, nullptr) << "the first activation signs in";
  ASSERT_TRUE(driver.waitFor([&] { return auth->title() == "Authorize Quorlane" && auth->requestCount() == 0; }, 60));
  // The user authorizes; the page leads the engine to the callback address.
  auth->webView()->evaluateScript("document.getElementById('allow').click()");

  // The callback, the token exchange and the composer's slide-in: as slow as the sign-in page on a busy machine.
  auto* composer = waitForScreen<TwitterPromoController>(60);
  ASSERT_NE(composer, nullptr);
  EXPECT_EQ(composer->title(), "Twitter");
  EXPECT_FALSE(composer->placeholderLabel()->isHidden());
  // Four deleteBackward calls remove the four characters of "text", leaving the text view empty.
  driver.type("text");
  EXPECT_TRUE(composer->placeholderLabel()->isHidden());
  driver.deleteBackward();
  driver.deleteBackward();
  driver.deleteBackward();
  driver.deleteBackward();
  EXPECT_FALSE(composer->placeholderLabel()->isHidden()) << "the placeholder returns with an empty text";
  driver.type("text");
  ASSERT_TRUE(driver.tap(composer->postButton().get()));

  // The fake takes only correctly signed statuses.
  ASSERT_TRUE(driver.waitFor([] { return !test::plainTwitter().statuses().empty(); }, 20));
  // The posted status is the typed text, a space, then the site origin from the site member with
  // /download.php appended.
  EXPECT_EQ(test::plainTwitter().statuses().back().text, "text http://example.test/download.php");
  // current() becomes empty once the composer has finished with its post.
  ASSERT_TRUE(driver.waitFor([] { return !TwitterPromoController::current(); }, 10));
  driver.advance(1);
  EXPECT_EQ(topScreen(), nullptr) << "the composer is closed";

  // Clearing first means askedTwitterFor only sees the second activation's requests.
  test::plainTwitter().clearRequests();
  TwitterPromoController::activate();
  EXPECT_NE(waitForScreen<TwitterPromoController>(), nullptr) << "the second activation skips sign-in";
  EXPECT_FALSE(askedTwitterFor("/oauth/request_token"));
}

// Post tapped twice while the first is under way sends one status. Its
// answer, held until the user has closed the composer and opened About,
// closes nothing; a post the service refuses while the user sees the
// composer is told there, and Post takes a tap again.
TEST_F(ShareTest, TwitterSendsOnePostPerTapAndItsAnswerClosesOnlyTheComposer) {
  test::TwitterWorld world(test::plainTwitter());
  // Stored tokens let activate skip sign-in and present the composer directly.
  TwitterAccount::shared().setOauthToken(std::string(test::FakeTwitter::kAccessToken));
  TwitterAccount::shared().setOauthTokenSecret(std::string(test::FakeTwitter::kAccessTokenSecret));
  showAsRoot(std::make_shared<CustomNavigationController>(std::make_shared<MainMenuController>()));
  const size_t before = test::plainTwitter().statuses().size();
  // The fake records each status but withholds its answer. The Release guard lets answers through
  // even when an assertion returns early.
  test::plainTwitter().holdStatusAnswers();
  struct Release {
    ~Release() { test::plainTwitter().releaseStatusAnswers(); }
  } release;

  TwitterPromoController::activate();
  auto* composer = waitForScreen<TwitterPromoController>(5);
  ASSERT_NE(composer, nullptr);
  driver.type("once");
  ASSERT_TRUE(driver.tap(composer->postButton().get()));
  // The second tap is not asserted because the button may already refuse it. The count check
  // further down proves that only one status was sent.
  driver.tap(composer->postButton().get());
  ASSERT_TRUE(driver.waitFor([&] { return test::plainTwitter().statuses().size() == before + 1; }, 20));
  // The user closes the composer and opens About while the post is under way.
  ASSERT_TRUE(driver.tap("titlebar_back_button"));
  driver.advance(1);
  ASSERT_EQ(topScreen(), nullptr);
  ASSERT_TRUE(driver.tap(localized("about.title")));
  auto* about = waitForScreen<AboutController>(5);
  ASSERT_NE(about, nullptr);
  test::plainTwitter().releaseStatusAnswers();
  // No live requests means the held answer has reached the app.
  ASSERT_TRUE(driver.waitFor([&] { return world.provider().liveRequestCount() == 0; }, 20));
  driver.advance(1);
  EXPECT_EQ(test::plainTwitter().statuses().size(), before + 1) << "one tap, one post";
  EXPECT_EQ(topScreen(), about) << "the answer closes no screen opened since";
  ASSERT_TRUE(driver.tap("titlebar_back_button"));
  driver.advance(1);

  // Refused while the user sees the composer (the token was revoked): told
  // there, and Post is live again.
  TwitterAccount::shared().setOauthToken(std::string("revoked"));
  TwitterPromoController::activate();
  composer = waitForScreen<TwitterPromoController>(5);
  ASSERT_NE(composer, nullptr);
  driver.type("twice");
  alerts->messages.clear();
  // The refusal waits at the service until Post has been seen taken.
  test::plainTwitter().holdStatusAnswers();
  ASSERT_TRUE(driver.tap(composer->postButton().get()));
  EXPECT_FALSE(composer->postButton()->isEnabled());
  test::plainTwitter().releaseStatusAnswers();
  ASSERT_TRUE(driver.waitFor([&] { return !alerts->messages.empty(); }, 20));
  EXPECT_EQ(alerts->messages, std::vector<std::string>{"Could not authenticate you."});
  EXPECT_TRUE(composer->postButton()->isEnabled());
  EXPECT_EQ(topScreen(), composer) << "the composer stays with its text";
}

// The sign-in ends after the user opened About over it: About stays, and
// the composer does not come up.
TEST_F(ShareTest, TwitterSignInThatEndsUnderAnotherScreenClosesNothing) {
  QUORLANE_REQUIRE_WEB_ENGINE();
  test::TwitterWorld world(test::plainTwitter());
  showAsRoot(std::make_shared<CustomNavigationController>(std::make_shared<MainMenuController>()));
  TwitterPromoController::activate();
  auto* auth = waitForScreen<TwitterAuthController>();
  ASSERT_NE(auth, nullptr);
  ASSERT_TRUE(driver.waitFor([&] { return auth->title() == "Authorize Quorlane" && auth->requestCount() == 0; }, 60));
  // About is presented over the sign-in screen before the user allows access.
  InfoScreens::present(std::make_shared<AboutController>());
  auto* about = waitForScreen<AboutController>(5);
  ASSERT_NE(about, nullptr);
  auth->webView()->evaluateScript("document.getElementById('allow').click()");
  // A stored token marks the sign-in as complete. The two-second advance gives any composer
  // presentation time to appear.
  ASSERT_TRUE(driver.waitFor([] { return TwitterAccount::shared().oauthToken().has_value(); }, 60));
  driver.advance(2);
  EXPECT_EQ(topScreen(), about);
}

TEST_F(ShareTest, FacebookIgnoresASecondStartWhileSigningInAndShowsNothingAfterACancel) {
  QUORLANE_REQUIRE_WEB_ENGINE();
  showAsRoot(screen("Menu"));
  // With the Held way the sign-in page never answers, so the controller stays in its authorizing
  // state until Cancel is tapped.
  facebook->signInPage().setWay(test::FakeSignInPage::Way::Held);  // the user decides nothing

  FacebookPromoController::activate();
  auto first = FacebookPromoController::current();
  ASSERT_TRUE(first && first->authorizing());
  // current() still returning the first instance shows that the second activate made no new
  // controller.
  FacebookPromoController::activate();
  EXPECT_EQ(FacebookPromoController::current(), first) << "a start while signing in is ignored";

  // Cancel belongs to the sign-in page, so the test waits until it is on screen.
  ASSERT_TRUE(driver.waitFor([&] { return driver.find("Cancel") != nullptr; }, 20));
  ASSERT_TRUE(driver.tap("Cancel"));
  ASSERT_TRUE(driver.waitFor([&] { return !alerts->messages.empty(); }, 10));
  EXPECT_EQ(alerts->messages, (std::vector<std::string>{FacebookHelper::kCancelledMessage}));
  driver.advance(2);
  EXPECT_FALSE(FacebookPromoController::current());
  // After the advance, neither a controller nor any PromoController screen remains.
  EXPECT_EQ(dynamic_cast<PromoController*>(topScreen()), nullptr) << "no composer after a cancelled sign-in";
}

TEST_F(ShareTest, ShareSheetRowsOpenTheFacebookDialogAndTheTwitterComposer) {
  // A stored token lets the Twitter row reach the composer without a sign-in screen.
  TwitterAccount::shared().setOauthToken(std::string(test::FakeTwitter::kAccessToken));
  auto menu = std::make_shared<MainMenuController>();
  showAsRoot(std::make_shared<CustomNavigationController>(menu));

  ASSERT_TRUE(driver.tap(localized("share.text")));
  const auto* sheet = driver.currentAlert();
  ASSERT_NE(sheet, nullptr);
  // The Facebook row opens an address instead of presenting a screen. The application records that
  // address in openedURLs.
  ASSERT_TRUE(driver.answerAlert("Facebook"));
  const auto& opened = ui::Application::shared().openedURLs();
  ASSERT_FALSE(opened.empty());
  // The address must be the feed dialog at the fake's dialog URL, followed by its query string.
  EXPECT_TRUE(opened.back().starts_with(facebook->dialogUrl() + "feed?")) << opened.back();

  ASSERT_TRUE(driver.tap(localized("share.text")));
  ASSERT_TRUE(driver.answerAlert(localized("button.cancel")));
  driver.advance(1);
  // Cancelling the sheet must present nothing.
  EXPECT_EQ(topScreen(), nullptr) << "cancel opens nothing";

  ASSERT_TRUE(driver.tap(localized("share.text")));
  ASSERT_TRUE(driver.answerAlert("Twitter"));
  auto* composer = waitForScreen<TwitterPromoController>(5);
  ASSERT_NE(composer, nullptr);
  EXPECT_EQ(composer, TwitterPromoController::current().get());
  EXPECT_EQ(composer->titleLabel()->text(), "Quillfern");
}

TEST_F(ShareTest, OnTheTabletAnOpenShareSheetReopensAfterARotationAndClosesForGoodOnCancel) {
  driver.setDevice(ui::DeviceProfile::tablet());
  auto menu = std::make_shared<MainMenuController>();
  showAsRoot(std::make_shared<CustomNavigationController>(menu));

  // The handler is called directly, as the button's touch would call it.
  menu->btnShare_Touched();
  ASSERT_NE(driver.currentAlert(), nullptr);
  // The first sheet is kept so it can be compared with the one shown after rotating.
  const auto first = menu->shareSheet();
  driver.rotate(ui::InterfaceOrientation::LandscapeLeft);
  driver.advance(1);
  ASSERT_NE(driver.currentAlert(), nullptr) << "the sheet is back at its new place";
  EXPECT_NE(menu->shareSheet(), first) << "opened anew, not left where the button was";
  EXPECT_FALSE(first->isVisible());
  EXPECT_TRUE(menu->shareSheet()->isVisible());

  // The sheet is answered before rotating back, so it must not reappear at its new place.
  ASSERT_TRUE(driver.answerAlert(localized("button.cancel")));
  driver.rotate(ui::InterfaceOrientation::Portrait);
  driver.advance(1);
  EXPECT_EQ(driver.currentAlert(), nullptr) << "an answered sheet stays closed";
}

}  // namespace
}  // namespace quorlane
