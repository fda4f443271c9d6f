// The sign-in screen on the real web engine against the Twitter fake over
// plain HTTP on loopback (the engine trusts only the system's authorities):
// the page's Authorize answer sends the engine to the callback address, by a
// script or a 302, and the screen's navigation filter meets it there.

#include "sources/twitter/TwitterAuthController.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/ModalPresenter.h"
#include "platform/ui/Application.h"
#include "sources/twitter/TwitterWorld.h"
#include "support/WebEngine.h"

namespace quorlane::test {
namespace {

class CountingPresenter : public ModalPresenter {
 public:
  ui::ViewController* topModalController() override { return nullptr; }
  void presentModalController(const std::shared_ptr<ui::ViewController>&) override {}
  void dismissModalController() override { ++dismissed; }
  int dismissed = 0;
};

class DoneCounter : public TwitterAuthControllerDelegate {
 public:
  void authController_Done() override { ++done; }
  int done = 0;
};

class TwitterAuthControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QUORLANE_REQUIRE_WEB_ENGINE();
    ModalPresenter::setShared(presenter);
    controller->setDelegate(owner);
  }
  void TearDown() override { ModalPresenter::setShared({}); }

  // Opens the screen and waits for the authorisation page.
  void open() {
    controller->view();
    ASSERT_TRUE(spinUntil([&] { return controller->title() == "Authorize Quorlane" && controller->requestCount() == 0; }, 60))
        << "title: " << controller->title();
  }
  void click(const std::string& id) {
    controller->webView()->evaluateScript("document.getElementById('" + id + "').click()");
  }
  bool askedFor(const std::string& path) {
    for (const auto& request : plainTwitter().requests()) {
      if (request.path() == path) return true;
    }
    return false;
  }

  TwitterWorld world{plainTwitter()};
  std::shared_ptr<CountingPresenter> presenter = std::make_shared<CountingPresenter>();
  std::shared_ptr<DoneCounter> owner = std::make_shared<DoneCounter>();
  std::shared_ptr<TwitterAuthController> controller = std::make_shared<TwitterAuthController>();
};

TEST_F(TwitterAuthControllerTest, AuthorizeStoresTheTokensAndTellsTheOwnerOnce) {
  for (bool byRedirect : {false, true}) {
    SCOPED_TRACE(byRedirect ? "302" : "script");
    plainTwitter().setCallbackByRedirect(byRedirect);
    TwitterAccount::shared().setOauthToken(std::nullopt);
    owner->done = 0;
    controller = std::make_shared<TwitterAuthController>();
    controller->setDelegate(owner);
    controller->setUsername(std::string("anna"));
    open();
  EXPECT_EQ(controller->url(), plainTwitter().origin() + "/oauth/authorize?oauth_token=req-token-1");
  EXPECT_EQ(controller->webView()->stringByEvaluatingJavaScript("document.getElementById('username_or_email').value"),
            "anna");
  EXPECT_EQ(controller->webView()->stringByEvaluatingJavaScript("document.getElementsByTagName('label')[0].innerHTML"),
            "");

    // Twitter sends the browser to the callback address; the screen takes the
    // verifier from it and never lets the view load it.
    click("allow");
    ASSERT_TRUE(spinUntil([&] { return owner->done > 0; }, 60));
    EXPECT_FALSE(spinUntil([&] { return owner->done > 1; }, 0.5));
    EXPECT_EQ(owner->done, 1);
    EXPECT_EQ(TwitterAccount::shared().oauthToken(), FakeTwitter::kAccessToken);
    EXPECT_EQ(TwitterAccount::shared().oauthTokenSecret(), FakeTwitter::kAccessTokenSecret);
    EXPECT_FALSE(controller->webView()->url().starts_with(kTwitterCallback)) << "the callback is never loaded";
    EXPECT_EQ(controller->requestCount(), 0) << "every load the screen saw start ended";
    EXPECT_EQ(presenter->dismissed, 0) << "the owner closes the screen";
  }
}

TEST_F(TwitterAuthControllerTest, DenyClosesTheScreen) {
  open();
  click("cancel");
  ASSERT_TRUE(spinUntil([&] { return presenter->dismissed > 0; }));
  EXPECT_EQ(owner->done, 0);
  EXPECT_FALSE(TwitterAccount::shared().oauthToken());
}

TEST_F(TwitterAuthControllerTest, CallbackWithoutVerifierOrForAnotherTokenStartsNothing) {
  for (bool foreign : {false, true}) {
    SCOPED_TRACE(foreign ? "another request token" : "no verifier");
    plainTwitter().clearRequests();
    plainTwitter().setCallbackWithoutVerifier(!foreign);
    plainTwitter().setCallbackToken(foreign ? "req-token-of-another-account" : FakeTwitter::kRequestToken);
    plainTwitter().setCallbackByRedirect(true);
    controller = std::make_shared<TwitterAuthController>();
    controller->setDelegate(owner);
    open();
    click("allow");
    // The screen counted the Authorize post's load before the engine sent it;
    // the refused redirect of its answer ends that load.
    ASSERT_TRUE(spinUntil([&] {
      auto requests = plainTwitter().requests();
      return std::any_of(requests.begin(), requests.end(),
                         [](const auto& r) { return r.method == "POST" && r.path() == "/oauth/authorize"; });
    }));
    ASSERT_TRUE(spinUntil([&] { return controller->requestCount() == 0; }));
    EXPECT_FALSE(spinUntil([&] { return askedFor("/oauth/access_token"); }, 1.0));
    EXPECT_EQ(owner->done, 0);
    EXPECT_FALSE(TwitterAccount::shared().oauthToken());
    EXPECT_FALSE(controller->webView()->url().starts_with(kTwitterCallback));
  }
  plainTwitter().setCallbackWithoutVerifier(false);
  plainTwitter().setCallbackToken(FakeTwitter::kRequestToken);
}

TEST_F(TwitterAuthControllerTest, OverlappingLoadsKeepTheIndicatorUntilBothEnd) {
  controller->view();
  ui::Application::shared().setNetworkActivityIndicatorVisible(false);
  auto& view = *controller->webView();
  controller->webViewDidStartLoad(view);
  controller->webViewDidStartLoad(view);
  EXPECT_TRUE(ui::Application::shared().isNetworkActivityIndicatorVisible());
  controller->webViewDidFinishLoad(view);
  EXPECT_TRUE(ui::Application::shared().isNetworkActivityIndicatorVisible());
  controller->webView_didFailLoadWithError(view, "gone");
  EXPECT_FALSE(ui::Application::shared().isNetworkActivityIndicatorVisible());
  EXPECT_EQ(controller->requestCount(), 0);
}

}  // namespace
}  // namespace quorlane::test
