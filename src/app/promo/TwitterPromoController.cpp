#include "app/promo/TwitterPromoController.h"

#include "connectivity/online/InetProvider.h"
#include "core/Globals.h"
#include "core/ModalPresenter.h"
#include "core/analytics/VNTAnalytics.h"
#include "screens/about/InfoScreens.h"
#include "sources/twitter/TwitterAccount.h"
#include "sources/twitter/TwitterAuthController.h"

namespace quorlane {

namespace {
std::shared_ptr<TwitterPromoController>& held() {
  static std::shared_ptr<TwitterPromoController> composer;
  return composer;
}
}  // namespace

std::shared_ptr<TwitterPromoController> TwitterPromoController::current() { return held(); }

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
  InfoScreens::present(auth);
}

void TwitterPromoController::authController_Done() {
  auto presenter = ModalPresenter::shared();
  if (!presenter) return;
  std::weak_ptr<TwitterPromoController> weak = std::static_pointer_cast<TwitterPromoController>(shared());
  presenter->dismissModalControllerAnimated(true, [weak] {
    if (auto self = weak.lock()) self->show();
  });
}

void TwitterPromoController::viewDidLoad() {
  PromoController::viewDidLoad();
  setTitle("Twitter");
}

void TwitterPromoController::startPost() {
  auto provider = globals().inetProvider;
  if (!provider) return;
  provider->startStatusesUpdate(std::static_pointer_cast<TwitterPromoController>(shared()), text() + " " + link(),
                                std::nullopt, 0, 0, std::nullopt, false);
}

void TwitterPromoController::inetProvider_StatusesUpdateFinished() {
  VNTAnalytics::log("share_twitter");
  finishPost();
}

void TwitterPromoController::finishPost() {
  PromoController::finishPost();
  if (held().get() == this) held().reset();
}

}  // namespace quorlane
