// The sign-in screen on the real web engine against the Twitter fake over
// plain HTTP on loopback (the engine trusts only the system's authorities).
// The callback navigation is handed to the screen's navigation filter the
// way the web view does; that the view asks about every navigation is the
// web layer's own test.

#include "sources/twitter/TwitterAuthController.h"

#include <gtest/gtest.h>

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
  // The navigation to the callback address that Twitter's Authorize answer starts.
  static web::WebRequest callback(bool withVerifier) {
    web::WebRequest request;
    request.url = std::string(kTwitterCallback) + "?oauth_token=" + FakeTwitter::kRequestToken;
    if (withVerifier) request.url += std::string("&oauth_verifier=") + FakeTwitter::kVerifier;
    return request;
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
  controller->setUsername(std::string("anna"));
  open();
  EXPECT_EQ(controller->url(), plainTwitter().origin() + "/oauth/authorize?oauth_token=req-token-1");
  EXPECT_EQ(controller->webView()->stringByEvaluatingJavaScript("document.getElementById('username_or_email').value"),
            "anna");
  EXPECT_EQ(controller->webView()->stringByEvaluatingJavaScript("document.getElementsByTagName('label')[0].innerHTML"),
            "");

  // Twitter sends the browser to the callback address; the screen takes the
  // verifier from it and never lets the view load it.
  EXPECT_FALSE(controller->webView_shouldStartLoadWithRequest(*controller->webView(), callback(true),
                                                               web::NavigationType::LinkClicked));
  ASSERT_TRUE(spinUntil([&] { return owner->done > 0; }, 60));
  EXPECT_FALSE(spinUntil([&] { return owner->done > 1; }, 0.5));
  EXPECT_EQ(owner->done, 1);
  EXPECT_EQ(TwitterAccount::shared().oauthToken(), FakeTwitter::kAccessToken);
  EXPECT_EQ(TwitterAccount::shared().oauthTokenSecret(), FakeTwitter::kAccessTokenSecret);
  EXPECT_FALSE(controller->webView()->url().starts_with(kTwitterCallback)) << "the callback is never loaded";
  EXPECT_EQ(presenter->dismissed, 0) << "the owner closes the screen";
}

TEST_F(TwitterAuthControllerTest, DenyClosesTheScreen) {
  open();
  click("cancel");
  ASSERT_TRUE(spinUntil([&] { return presenter->dismissed > 0; }));
  EXPECT_EQ(owner->done, 0);
  EXPECT_FALSE(TwitterAccount::shared().oauthToken());
}

TEST_F(TwitterAuthControllerTest, CallbackWithoutVerifierStartsNothing) {
  open();
  EXPECT_FALSE(controller->webView_shouldStartLoadWithRequest(*controller->webView(), callback(false),
                                                               web::NavigationType::LinkClicked));
  EXPECT_FALSE(spinUntil([&] { return askedFor("/oauth/access_token"); }, 1.0));
  EXPECT_EQ(owner->done, 0);
  EXPECT_FALSE(controller->webView()->url().starts_with(kTwitterCallback));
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
