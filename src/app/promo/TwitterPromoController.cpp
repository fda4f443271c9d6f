/*
 * Posts the user's recommendation to Twitter through one composer, which is held from activation
 * until its post finishes. activate makes the composer and calls login. login shows the composer
 * at once when a token is already in memory; otherwise it presents the sign-in, and
 * authController_Done later swaps the sign-in for the composer. startPost hands the text and link
 * to the shared Internet provider, whose delegate calls end in finishPost, which also releases the
 * held composer, or in postFailed.
 */
#include "app/promo/TwitterPromoController.h"

#include "connectivity/online/InetProvider.h"
#include "core/Globals.h"
#include "core/ModalPresenter.h"
#include "core/analytics/VNTAnalytics.h"
#include "core/util/Utils.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "screens/about/InfoScreens.h"
#include "sources/twitter/TwitterAccount.h"
#include "sources/twitter/TwitterAuthController.h"

namespace quorlane {

namespace {
// The slot is a function-local static that lasts the whole run; it keeps the composer alive
// between activate and finishPost.
std::shared_ptr<TwitterPromoController>& held() {
  static std::shared_ptr<TwitterPromoController> composer;
  return composer;
}
}  // namespace

std::shared_ptr<TwitterPromoController> TwitterPromoController::current() { return held(); }

// Any composer held before is dropped from the slot; it lives on only while something else still
// holds it.
void TwitterPromoController::activate() {
  held() = std::make_shared<TwitterPromoController>();
  held()->login();
}

void TwitterPromoController::login() {
  // The token pair stays in memory for the run: one sign-in is enough.
  if (TwitterAccount::shared().oauthToken()) {
    show();
    return;
  }
  auto auth = std::make_shared<TwitterAuthController>();
  auth->setDelegate(std::static_pointer_cast<TwitterPromoController>(shared()));
  auth_ = auth;
  InfoScreens::present(auth);
}

void TwitterPromoController::authController_Done() {
  auto presenter = ModalPresenter::shared();
  // auth_ is weak: a sign-in screen that is already released ends here, and nothing is shown.
  auto auth = auth_.lock();
  if (!presenter || !auth) return;
  // The composer takes the sign-in's place only while the user sees the
  // sign-in: a sign-in that ends after the user left it closes nothing and
  // puts nothing up.
  std::weak_ptr<TwitterPromoController> weak = std::static_pointer_cast<TwitterPromoController>(shared());
  if (!presenter->dismissModalShowing(*auth, true, [weak] {
        if (auto self = weak.lock()) self->show();
      })) {
    QLOG_INFO("the Twitter sign-in ended after the user left it: the composer is not shown");
  }
}

void TwitterPromoController::viewDidLoad() {
  PromoController::viewDidLoad();
  setTitle("Twitter");
}

void TwitterPromoController::startPost() {
  auto provider = globals().inetProvider;
  if (!provider) return;
  // The typed words and the download page, joined by one space, go out as a single status. Without
  // a provider nothing is sent.
  provider->startStatusesUpdate(std::static_pointer_cast<TwitterPromoController>(shared()), text() + " " + link(),
                                std::nullopt, 0, 0, std::nullopt, false);
}

void TwitterPromoController::inetProvider_StatusesUpdateFinished() {
  VNTAnalytics::log("share_twitter");
  finishPost();
}

void TwitterPromoController::inetProvider_Failed(const std::string& message, InetFailure) {
  // Post takes a tap again before anything else happens, so the user can retry with the text still
  // there.
  postFailed();
  ui::Application::shared().setNetworkActivityIndicatorVisible(false);
  auto presenter = ModalPresenter::shared();
  if (presenter && presenter->showsOnTop(*this)) {
    Utils::alertError(message);
  } else {
    QLOG_WARN("a post the user left failed: {}", message);
  }
}

void TwitterPromoController::finishPost() {
  PromoController::finishPost();
  // Only the held composer is released: an older composer that finishes after a newer activate
  // leaves the newer one in place.
  if (held().get() == this) held().reset();
}

}  // namespace quorlane
